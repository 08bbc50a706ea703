#pragma once

#include <string>
#include <vector>

#include "shell/service.h"

namespace veltrano::shell {

// The running program as it was started: read once at start-up, before an
// update can move the directory /proc/self/exe points into.
struct ProcessImage {
  std::string executable;
  std::vector<std::string> arguments;  // argv, including argv[0]
};

ProcessImage current_process_image();

// An update may put the program elsewhere in its folder: from then on a
// restart runs it from there.
void restart_from(std::string executable);

// `started` as a restart runs it: with the program an update put in its
// place, if one did.
ProcessImage restart_image(ProcessImage started);

// Replaces this process with a fresh run of `image`; returns only on failure,
// with the system's error text.
std::string exec_process_image(const ProcessImage& image);

// "exit" ends the process with a code; "restart" runs the same executable
// anew in place of this process.
class ProcessService final : public Service {
 public:
  ProcessService() : image_(current_process_image()) {}

  std::string_view key() const override { return "process"; }
  void handle(const ServiceCall& call, const Responder& responder) override;
  std::vector<std::string_view> commands() const override { return {"exit", "restart"}; }

  // How long "exit" and "restart" wait for work already handed to the
  // workers (a store's save) before ending the process regardless. A large
  // store written to a busy disk takes seconds; losing it would be worse
  // than a late exit.
  static constexpr int PENDING_WORK_LIMIT_MS = 10000;

 private:
  void finish_pending_work();

  ProcessImage image_;
};

}  // namespace veltrano::shell
