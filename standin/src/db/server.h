#pragma once
// A private PostgreSQL 15 server for one stand-in: listening on a Unix socket in its own
// temporary folder only (no TCP port, so parallel runs never meet), run as the unprivileged
// database user when the stand-in runs as root, stopped with the stand-in.
//
// A start copies a prepared cluster (initdb, the platform's SQL and the migrations, made once
// per SQL version and kept in the template folder) instead of running initdb each time. A kept
// cluster may predate some migrations: the caller applies those (apply_pending_migrations).
#include <sys/types.h>

#include <memory>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/db_user.h"

namespace standin::db {

struct ServerOptions {
  // The cluster's folder, kept across runs; empty: a temporary one removed at stop.
  std::string data_dir;
  std::string bin_dir;       // PostgreSQL's programs
  std::string template_dir;  // prepared clusters
};

// Makes the prepared cluster of the current SQL unless an earlier run made it, so that later
// starts only copy it.
Status prepare_template(const ServerOptions& options);

class Server {
 public:
  // Fails with one line saying what is missing or why PostgreSQL did not start.
  static Result<std::unique_ptr<Server>> start(const ServerOptions& options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  const std::string& socket_dir() const { return socket_dir_; }
  // A connection of the bootstrap superuser, which applies migrations.
  Result<Connection> admin() const;
  // Stops the server (fast shutdown) and removes the temporary folders.
  void stop();

 private:
  Server() = default;

  DbUser user_;
  pid_t pid_ = -1;
  std::string socket_dir_;
  std::string data_dir_;
  bool temporary_data_ = true;
};

}  // namespace standin::db
