/*
 * Prepares PostgreSQL clusters and runs a server on one. The slow work, initdb plus all the SQL,
 * is done once per schema fingerprint and kept as a template; Server::start() copies that template
 * when the data folder holds no cluster yet. It then starts a postmaster and waits until it
 * reports ready. The Server object owns the process and its private socket folder, and stop() ends
 * both.
 */
#include "db/server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "db/connection.h"
#include "db/migrations.h"

namespace fs = std::filesystem;

namespace standin::db {
namespace {

constexpr auto READY_TIMEOUT_MS = std::chrono::milliseconds(30000);
constexpr auto READY_POLL_MS = std::chrono::milliseconds(2);
constexpr auto STOP_TIMEOUT_MS = std::chrono::milliseconds(10000);
constexpr const char* BOOTSTRAP_SUPERUSER = "supabase_admin";

Error start_error(const std::string& message) { return make_error(500, "postgres", message); }

Result<std::string> make_private_dir(const DbUser& user) {
  // mkdtemp replaces the six X's in place and makes the folder with access for its owner alone,
  // which is why it is then given to the user PostgreSQL runs as.
  std::string pattern = (fs::temp_directory_path() / "standin-pg-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    return start_error(std::string("cannot make a folder for PostgreSQL: ") + std::strerror(errno));
  if (auto given = give_to(user, pattern, false); !given) {
    fs::remove_all(pattern);
    return given.error();
  }
  return pattern;
}

bool has_cluster(const std::string& dir) { return fs::exists(fs::path(dir) / "PG_VERSION"); }

// Starts a postmaster on `data_dir` with its socket in `socket_dir`.
Result<pid_t> start_postmaster(const DbUser& user, const std::string& bin_dir, const std::string& data_dir,
                               const std::string& socket_dir, bool durable) {
  // With synchronous_commit off, a crash may lose the last few commits but does not corrupt the
  // cluster; fsync and full_page_writes guard against corruption and are dropped only for
  // throw-away clusters.
  std::vector<std::string> settings = {"listen_addresses=",     "unix_socket_permissions=0700", "timezone=UTC",
                                       "shared_buffers=16MB",   "max_connections=40",           "jit=off",
                                       "logging_collector=off", "synchronous_commit=off"};
  // A throw-away cluster need not survive a crash of the machine.
  if (!durable) settings.insert(settings.end(), {"fsync=off", "full_page_writes=off"});
  std::vector<std::string> argv = {bin_dir + "/postgres", "-D", data_dir, "-k", socket_dir};
  for (const auto& setting : settings) argv.insert(argv.end(), {"-c", setting});
  return spawn_as(user, argv, socket_dir + "/server.log");
}

// Ready once the postmaster notes so in its lock file (as pg_ctl -w waits): no connection
// attempts meanwhile.
bool postmaster_ready(pid_t pid, const std::string& data_dir) {
  std::ifstream in(data_dir + "/postmaster.pid");
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // A lock file left by an earlier server carries another pid and must not count as ready.
    if (number == 1 && line != std::to_string(pid)) return false;
    // The eighth line holds the status, padded with spaces, hence the prefix test. A file still
    // being written has fewer lines and counts as not ready.
    if (number == 8) return line.rfind("ready", 0) == 0;
  }
  return false;
}

Status wait_until_ready(pid_t pid, const std::string& data_dir, const std::string& socket_dir) {
  auto deadline = std::chrono::steady_clock::now() + READY_TIMEOUT_MS;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // Notices a postmaster that exits early, so its last log line is reported at once instead of
    // after the full timeout.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::string why = last_log_line(socket_dir + "/server.log");
      return start_error("PostgreSQL did not start" + (why.empty() ? "" : ": " + why));
    }
    if (postmaster_ready(pid, data_dir)) return ok_status();
    std::this_thread::sleep_for(READY_POLL_MS);
  }
  return start_error("PostgreSQL was not ready within 30 s");
}

// A fast shutdown (SIGINT) leaves a cluster that starts again without recovery; an immediate one
// (SIGQUIT) suits a cluster that is removed next.
void stop_postmaster(pid_t pid, int signal = SIGINT) {
  // kill() with -1 would signal every process it may reach, and with 0 the caller's own group.
  if (pid <= 0) return;
  kill(pid, signal);
  auto deadline = std::chrono::steady_clock::now() + STOP_TIMEOUT_MS;
  int status = 0;
  // Zero means still running. The pid (now reaped) or -1 (no such child) ends the wait.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs a server on `data_dir` just long enough to apply the SQL.
Status prepare_cluster(const DbUser& user, const std::string& bin_dir, const std::string& data_dir) {
  auto socket_dir = make_private_dir(user);
  if (!socket_dir) return socket_dir.error();
  // Not durable, since a cluster whose preparation is cut short is thrown away.
  auto pid = start_postmaster(user, bin_dir, data_dir, *socket_dir, false);
  Status done = pid ? wait_until_ready(*pid, data_dir, *socket_dir) : Status(pid.error());
  if (done) {
    auto admin = Connection::open(*socket_dir, BOOTSTRAP_SUPERUSER);
    if (!admin) done = admin.error();
    // Each step runs only if the one before succeeded, so admin is not dereferenced after a failed
    // open.
    if (done) done = apply_platform(*admin);
    if (done) done = apply_pending_migrations(*admin);
  }
  // Reached after failed SQL too, so no server is left behind. The default fast shutdown matters
  // because the data files are copied next and must be complete on disk without recovery.
  if (pid) stop_postmaster(*pid);
  fs::remove_all(*socket_dir);
  return done;
}

// The prepared cluster of the current SQL, made under a lock when no earlier start made it.
Result<std::string> prepared_template(const DbUser& user, const ServerOptions& options) {
  std::error_code ec;
  fs::create_directories(options.template_dir, ec);
  if (ec) return start_error("cannot make " + options.template_dir + ": " + ec.message());
  // Changed SQL gives a new name, so the lookup below misses and a new template is built.
  std::string ready = options.template_dir + "/" + schema_fingerprint();
  std::string lock_path = options.template_dir + "/.lock";
  int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A second process waits here while the first builds. The check for a cluster comes after the
  // lock, so the second then finds the finished template and skips the work.
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    if (lock >= 0) close(lock);
    return start_error("cannot lock " + lock_path + ": " + std::strerror(errno));
  }
  Status made = ok_status();
  if (!has_cluster(ready)) {
    // initdb writes into a folder of the database user's, then the cluster moves into place.
    auto work = make_private_dir(user);
    if (!work) {
      made = work.error();
    } else {
      std::string data = *work + "/data";
      // The superuser created here is the one admin connections log in as, so both use the same
      // constant.
      made = run_as(user,
                    {options.bin_dir + "/initdb", "-D", data, "-U", BOOTSTRAP_SUPERUSER, "-A", "trust", "-E", "UTF8",
                     "--locale=C.UTF-8", "--no-sync", "--no-instructions"},
                    *work + "/initdb.log");
      if (made) made = prepare_cluster(user, options.bin_dir, data);
      if (made) {
        // Earlier versions' clusters are of no more use.
        for (const auto& entry : fs::directory_iterator(options.template_dir, ec))
          if (entry.is_directory()) fs::remove_all(entry.path(), ec);
        // Sets ec afresh, so trouble while clearing old folders does not count as failure. The
        // copy belongs to the calling user; copy_cluster() changes the owner of the copies made
        // from it.
        fs::copy(data, ready, fs::copy_options::recursive, ec);
        if (ec) made = start_error("cannot keep the prepared cluster in " + ready + ": " + ec.message());
      }
      fs::remove_all(*work, ec);
    }
  }
  flock(lock, LOCK_UN);
  close(lock);
  if (!made) return made.error();
  return ready;
}

// Copies next to the target and renames, so a copy cut short never looks like a cluster.
Status copy_cluster(const DbUser& user, const std::string& from, const std::string& to) {
  std::error_code ec;
  std::string partial = to + ".partial";
  // Removes what an interrupted earlier copy may have left.
  fs::remove_all(partial, ec);
  fs::create_directories(fs::path(partial).parent_path(), ec);
  fs::copy(from, partial, fs::copy_options::recursive, ec);
  // PostgreSQL refuses a data folder that is open to other users.
  if (!ec) fs::permissions(partial, fs::perms::owner_all, ec);
  if (ec) {
    fs::remove_all(partial);
    return start_error("cannot copy the prepared cluster to " + to + ": " + ec.message());
  }
  // Ownership is settled before the rename, so the final name appears with the right owner.
  if (auto given = give_to(user, partial, true); !given) return given;
  // Only an empty folder can be removed this way. If it holds files, the rename fails as well and
  // its contents stay untouched.
  fs::remove(to, ec);  // an empty folder of that name
  fs::rename(partial, to, ec);
  if (ec) return start_error("cannot move the cluster to " + to + ": " + ec.message());
  return ok_status();
}

Status check_installed(const ServerOptions& options) {
  for (const char* program : {"postgres", "initdb"}) {
    std::string path = options.bin_dir + "/" + program;
    if (access(path.c_str(), X_OK) != 0)
      return start_error("PostgreSQL 15 is not installed (" + path +
                         " is missing); install Debian's packages postgresql and postgresql-15-pgtap");
  }
  return ok_status();
}

}  // namespace

// Builds the template ahead of time without starting a lasting server, so that a later start only
// has to copy it.
Status prepare_template(const ServerOptions& options) {
  if (auto installed = check_installed(options); !installed) return installed;
  auto user = database_user();
  if (!user) return user.error();
  auto prepared = prepared_template(*user, options);
  if (!prepared) return prepared.error();
  return ok_status();
}

Result<std::unique_ptr<Server>> Server::start(const ServerOptions& options) {
  if (auto installed = check_installed(options); !installed) return installed.error();
  auto user = database_user();
  if (!user) return user.error();
  std::unique_ptr<Server> server(new Server());
  server->user_ = *user;
  auto socket_dir = make_private_dir(*user);
  if (!socket_dir) return socket_dir.error();
  // Stored early: on any later return with an error, the destructor runs stop(), which removes
  // this folder.
  server->socket_dir_ = *socket_dir;
  server->temporary_data_ = options.data_dir.empty();
  // A temporary cluster lives inside the socket folder and vanishes with it. A given path is made
  // absolute because spawn_as() changes to "/" before starting the program.
  server->data_dir_ = server->temporary_data_ ? *socket_dir + "/data" : fs::absolute(options.data_dir).string();

  // An existing cluster is started as it is; no template is copied over it, and no migrations are
  // run here.
  if (!has_cluster(server->data_dir_)) {
    auto prepared = prepared_template(*user, options);
    if (!prepared) return prepared.error();
    if (auto copied = copy_cluster(*user, *prepared, server->data_dir_); !copied) return copied.error();
  }
  auto pid = start_postmaster(*user, options.bin_dir, server->data_dir_, server->socket_dir_, !server->temporary_data_);
  if (!pid) return pid.error();
  // From here on the destructor can also stop the process, for instance when the wait below times
  // out.
  server->pid_ = *pid;
  if (auto ready = wait_until_ready(server->pid_, server->data_dir_, server->socket_dir_); !ready) return ready.error();
  return server;
}

Server::~Server() { stop(); }

Result<Connection> Server::admin() const { return Connection::open(socket_dir_, BOOTSTRAP_SUPERUSER); }

void Server::stop() {
  // A temporary cluster is deleted right after, so it can skip the orderly shutdown a kept one
  // needs.
  stop_postmaster(pid_, temporary_data_ ? SIGQUIT : SIGINT);
  // Resetting the pid and the folder name lets stop() run again from the destructor without
  // signalling or deleting anything twice.
  pid_ = -1;
  std::error_code ec;
  if (!socket_dir_.empty()) fs::remove_all(socket_dir_, ec);
  socket_dir_.clear();
}

}  // namespace standin::db
