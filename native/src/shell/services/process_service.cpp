#include "shell/services/process_service.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "shell/service_args.h"
#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"
#include "shell/task_pool.h"

namespace veltrano::shell {

namespace {

std::mutex moved_program_mutex;
std::string moved_program;

}  // namespace

void restart_from(std::string executable) {
  std::lock_guard lock(moved_program_mutex);
  moved_program = std::move(executable);
}

ProcessImage restart_image(ProcessImage started) {
  std::lock_guard lock(moved_program_mutex);
  if (!moved_program.empty()) started.executable = moved_program;
  return started;
}

ProcessImage current_process_image() {
  ProcessImage image;
  std::error_code error;
  image.executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  for (std::string argument; std::getline(cmdline, argument, '\0');) image.arguments.push_back(argument);
  if (image.arguments.empty()) image.arguments.push_back(image.executable);
  return image;
}

// Only standard output and error carry our writes; flushing every stream would
// wait on a thread blocked in a read of standard input, which holds its lock.
static void flush_standard_streams() {
  std::fflush(stdout);
  std::fflush(stderr);
}

std::string exec_process_image(const ProcessImage& image) {
  flush_standard_streams();
  // The new program must not inherit the window system's or the web
  // engine's descriptors.
  if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      int fd = std::stoi(entry.path().filename().string());
      if (fd > 2) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  std::vector<char*> argv;
  for (const std::string& argument : image.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(image.executable.c_str(), argv.data());
  return std::string("restart failed: ") + std::strerror(errno);
}

// The page may ask to end the process right after a save it did not wait
// for; that save is still queued on a worker and must reach the disk first.
void ProcessService::finish_pending_work() {
  if (runtime_) (void)runtime_->tasks().wait_until_idle(std::chrono::milliseconds(PENDING_WORK_LIMIT_MS));
}

void ProcessService::handle(const ServiceCall& call, const Responder& responder) {
  if (!carries_out(call.command)) return responder.reject(unsupported_command(key(), call.command));
  if (call.command == "exit") {
    ArgReader args(call.args, call.command);
    int code = 0;
    if (args.has("code")) {
      auto number = args.number("code");
      if (!number) return responder.reject(number.error());
      code = static_cast<int>(*number);
    }
    finish_pending_work();
    flush_standard_streams();
    _exit(code);
  }
  if (call.command == "restart") {
    if (image_.executable.empty()) return responder.reject_message("restart failed: the executable is unknown");
    finish_pending_work();
    return responder.reject_message(exec_process_image(restart_image(image_)));
  }
}

}  // namespace veltrano::shell
