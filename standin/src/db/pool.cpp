/*
 * Shares a limited number of connections between threads. Under mu_, open_ counts those idle, lent
 * or being opened, and acquire() waits on freed_ for an idle one or a spare slot.
 */
#include "db/pool.h"

namespace standin::db {

Pool::Pool(std::string socket_dir, std::string user, size_t max_connections)
    : socket_dir_(std::move(socket_dir)), user_(std::move(user)), max_connections_(max_connections) {}

Pool::Lease::~Lease() {
  if (pool_ && conn_) pool_->give_back(std::move(conn_));
}

Result<Pool::Lease> Pool::acquire() {
  {
    std::unique_lock lock(mu_);
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < max_connections_; });
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(conn));
    }
    // The slot is claimed before unlocking, so slow opens neither hold up other callers nor exceed
    // the limit.
    ++open_;
  }
  auto opened = Connection::open(socket_dir_, user_);
  if (!opened) {
    std::lock_guard lock(mu_);
    --open_;
    freed_.notify_one();
    return opened.error();
  }
  return Lease(*this, std::make_unique<Connection>(std::move(*opened)));
}

void Pool::give_back(std::unique_ptr<Connection> conn) {
  std::lock_guard lock(mu_);
  if (conn->healthy())
    idle_.push_back(std::move(conn));
  else
    --open_;
  freed_.notify_one();
}

}  // namespace standin::db
