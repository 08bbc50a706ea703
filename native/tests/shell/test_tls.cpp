/*
 * Makes a certificate authority and a server certificate signed by it, by running openssl through
 * the shell. The first call of test_certificates() does the work, and later calls return the same
 * paths.
 */
#include "test_tls.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>

namespace veltrano::test {

void run_command(const std::string& command) {
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  // A failed assertion leaves only this function; the caller goes on to its next step.
  ASSERT_EQ(status, 0) << command;
}

const TestCertificates& test_certificates() {
  static const TestCertificates certificates = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrano-tls-XXXXXX").string();
    std::filesystem::path dir = mkdtemp(pattern.data());
    std::string d = dir.string();
    // The temporary stream closes at the end of the statement, so openssl finds the file complete.
    std::ofstream(dir / "server.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                                         "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    run_command("openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + d +
                "/ca.pem -days 2 -subj '/CN=Veltrano Test CA' -addext basicConstraints=critical,CA:TRUE"
                " -addext keyUsage=critical,keyCertSign,cRLSign");
    // The request carries only a subject; the host name and address come from server.ext at
    // signing.
    run_command("openssl req" + ec + " -keyout " + d + "/server.key -out " + d + "/server.csr -subj /CN=localhost");
    run_command("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
                "/ca.key -CAcreateserial -out " + d + "/server.pem -days 2 -extfile " + d + "/server.ext");
    // Left for the process's lifetime; a few hundred bytes in /tmp.
    return TestCertificates{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
  }();
  return certificates;
}

}  // namespace veltrano::test
