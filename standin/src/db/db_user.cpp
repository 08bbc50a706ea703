/*
 * Runs PostgreSQL's programs under a suitable account and hands them the files they need.
 * database_user() decides once whether a switch is needed, and the DbUser it returns steers the
 * other functions; when the process is not root, they leave ownership and user alone. run_as()
 * builds on spawn_as(), adding the wait and an error message taken from the log.
 */
#include "db/db_user.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace standin::db {
namespace {

Error os_error(const std::string& what) { return make_error(500, "os", what + ": " + std::strerror(errno)); }

}  // namespace

Result<DbUser> database_user() {
  DbUser user;
  if (geteuid() != 0) return user;
  // getpwnam returns shared static storage, so the ids are copied out at once.
  const passwd* pw = getpwnam("postgres");
  if (!pw)
    return make_error(500, "no_user",
                      "PostgreSQL refuses to run as root and there is no user \"postgres\" to run it as "
                      "(Debian's postgresql package makes one)");
  user.switch_user = true;
  user.uid = pw->pw_uid;
  user.gid = pw->pw_gid;
  return user;
}

Status give_to(const DbUser& user, const std::string& path, bool recursive) {
  if (!user.switch_user) return ok_status();
  // lchown changes a symbolic link itself, not its target, so a link inside the tree does not hand
  // over a file elsewhere.
  if (lchown(path.c_str(), user.uid, user.gid) != 0) return os_error("cannot hand " + path + " to postgres");
  if (!recursive) return ok_status();
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (lchown(it->path().c_str(), user.uid, user.gid) != 0)
      return os_error("cannot hand " + it->path().string() + " to postgres");
  }
  if (ec) return make_error(500, "os", "cannot walk " + path + ": " + ec.message());
  return ok_status();
}

// The caller must reap the returned pid. Linux sends the death signal when the forking thread
// ends, so that thread has to outlast the child.
Result<pid_t> spawn_as(const DbUser& user, const std::vector<std::string>& argv, const std::string& log_path) {
  std::vector<char*> args;
  // Built before fork, because allocating memory in the child could deadlock on a lock another
  // thread held.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (log < 0) return os_error("cannot open " + log_path);
  if (user.switch_user && fchown(log, user.uid, user.gid) != 0) {
    close(log);
    return os_error("cannot hand " + log_path + " to postgres");
  }
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(log);
    return os_error("cannot start " + argv.front());
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    sigset_t none;
    sigemptyset(&none);
    // Blocked and ignored signals survive exec; a child that inherited them might miss the signals
    // meant to stop it.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    setpgid(0, 0);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    // The duplicates lack the close-on-exec flag, so they stay open in the new program while log
    // itself closes.
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    if (chdir("/") != 0) _exit(124);
    // Groups go first, since setuid gives up the privilege needed to change them.
    if (user.switch_user && (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0)) _exit(126);
    // Set after the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGINT);
    // If the parent died before prctl took effect, no signal would ever come; a changed parent pid
    // reveals that.
    if (getppid() != parent) _exit(125);
    execv(args[0], args.data());
    _exit(127);
  }
  close(log);
  return pid;
}

Status run_as(const DbUser& user, const std::vector<std::string>& argv, const std::string& log_path) {
  auto pid = spawn_as(user, argv, log_path);
  if (!pid) return pid.error();
  int status = 0;
  while (waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal counts as failure, as does any non-zero exit, including spawn_as()'s own 124
  // to 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ok_status();
  std::string why = last_log_line(log_path);
  return make_error(500, "failed", argv.front() + " failed" + (why.empty() ? "" : ": " + why));
}

std::string last_log_line(const std::string& log_path) {
  std::ifstream in(log_path);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

}  // namespace standin::db
