#pragma once

#include <filesystem>

namespace veltrano::test {

// A certificate authority and a server certificate it signed for
// "localhost" and 127.0.0.1, made with the openssl command once per test
// process.
struct TestCertificates {
  std::filesystem::path ca;
  std::filesystem::path certificate;
  std::filesystem::path key;
};

const TestCertificates& test_certificates();

// Runs a shell command; fails the test when it does not exit with 0.
void run_command(const std::string& command);

}  // namespace veltrano::test
