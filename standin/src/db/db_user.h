#pragma once
// PostgreSQL refuses to run as root: as root, its programs run as the unprivileged system user
// "postgres" (made by Debian's package), and the folders they use belong to that user.
#include <sys/types.h>

#include <string>
#include <vector>

#include "core/result.h"

namespace standin::db {

struct DbUser {
  bool switch_user = false;  // true when running as root
  uid_t uid = 0;
  gid_t gid = 0;
};

Result<DbUser> database_user();

// Hands `path` (and, with `recursive`, everything under it) to the database user.
Status give_to(const DbUser& user, const std::string& path, bool recursive);

// Starts `argv` as the database user with stdout and stderr going to `log_path`, in its own
// process group, with default signal handling; it is sent SIGINT when the stand-in dies.
Result<pid_t> spawn_as(const DbUser& user, const std::vector<std::string>& argv, const std::string& log_path);

// Runs `argv` as above and waits; fails with the log's last line when it does not exit 0.
Status run_as(const DbUser& user, const std::vector<std::string>& argv, const std::string& log_path);

// The last non-empty line of a log, for one-line error messages.
std::string last_log_line(const std::string& log_path);

}  // namespace standin::db
