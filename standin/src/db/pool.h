#pragma once
// The connections the stand-in's workers share, all logged in as the authenticator role that
// requests switch from. Opened on demand up to a limit; a worker waits for a free one.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/connection.h"

namespace standin::db {

constexpr size_t MAX_POOLED_CONNECTIONS = 16;

class Pool {
 public:
  Pool(std::string socket_dir, std::string user, size_t max_connections = MAX_POOLED_CONNECTIONS);
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // A connection lent to one caller; it returns to the pool when the lease ends, unless it
  // broke meanwhile.
  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> conn) : pool_(&pool), conn_(std::move(conn)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();
    Connection& operator*() { return *conn_; }
    Connection* operator->() { return conn_.get(); }

   private:
    Pool* pool_;
    std::unique_ptr<Connection> conn_;
  };

  Result<Lease> acquire();

 private:
  void give_back(std::unique_ptr<Connection> conn);

  std::string socket_dir_;
  std::string user_;
  size_t max_connections_;
  std::mutex mu_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  size_t open_ = 0;
};

}  // namespace standin::db
