// What loading a library on first use costs the request that first needs it:
// each run is a fresh child process (nothing loaded yet, as in the host after
// start-up) that times one first use and counts its page faults.
//   build/native/veltrano_late_load_bench [runs=40]
// First HTTP request or update check: libcurl loaded and set up
// (ensure_curl_initialised). First download: libsodium loaded and
// initialised. First installation: libarchive loaded.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "shell/libs/archive_library.h"
#include "shell/libs/sodium_library.h"
#include "shell/net/curl_setup.h"

namespace {

using namespace veltrano::shell;

struct Sample {
  double ms = 0;
  long minor_faults = 0;
  long major_faults = 0;
};

struct FirstUse {
  const char* name;
  std::function<bool()> run;
};

long faults(long rusage::*field) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.*field;
}

// One first use, in a child; false when it failed there.
bool sample_in_child(const FirstUse& use, Sample& sample) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    long minor = faults(&rusage::ru_minflt), major = faults(&rusage::ru_majflt);
    auto start = std::chrono::steady_clock::now();
    bool ok = use.run();
    auto end = std::chrono::steady_clock::now();
    Sample measured{std::chrono::duration<double, std::milli>(end - start).count(), faults(&rusage::ru_minflt) - minor,
                    faults(&rusage::ru_majflt) - major};
    if (ok) (void)!write(pipe_ends[1], &measured, sizeof measured);
    _exit(ok ? 0 : 1);
  }
  close(pipe_ends[1]);
  bool read_one = read(pipe_ends[0], &sample, sizeof sample) == static_cast<ssize_t>(sizeof sample);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return read_one && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 40;
  if (runs < 1) runs = 1;
  const std::vector<FirstUse> uses = {
      {"libcurl loaded and set up (first HTTP request, first update check)",
       [] { return bool(ensure_curl_initialised()); }},
      {"libsodium loaded and initialised (first download)", [] { return bool(ensure_sodium_initialised()); }},
      {"libarchive loaded (first installation)", [] { return bool(load_libarchive()); }},
  };
  std::printf("%-70s %9s %9s %9s %13s %12s\n", "first use", "median ms", "min ms", "max ms", "minor faults",
              "major faults");
  for (const FirstUse& use : uses) {
    std::vector<double> ms;
    std::vector<long> minor, major;
    for (int i = 0; i < runs; ++i) {
      Sample sample;
      if (!sample_in_child(use, sample)) {
        std::fprintf(stderr, "%s: failed\n", use.name);
        return 1;
      }
      ms.push_back(sample.ms);
      minor.push_back(sample.minor_faults);
      major.push_back(sample.major_faults);
    }
    std::printf("%-70s %9.2f %9.2f %9.2f %13ld %12ld\n", use.name, median(ms), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()), median(minor), median(major));
  }
  return 0;
}
