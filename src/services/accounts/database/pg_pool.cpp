/*
 * Hands out the most recently returned idle connection, or opens a new one after releasing the
 * mutex, so a slow connect does not hold up other leases.
 */
#include "services/accounts/database/pg_pool.h"

namespace koravent::accounts {

PgPool::Lease::~Lease() {
  // A moved-from lease holds no connection and so returns nothing.
  if (pool_ != nullptr && connection_) pool_->give_back(std::move(connection_));
}

DbResult<PgPool::Lease> PgPool::lease() {
  std::unique_ptr<PgConnection> connection;
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      connection = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (!connection) {
    auto opened = PgConnection::open(conninfo_);
    if (!opened.ok()) return opened.error();
    connection = std::move(opened.value());
  }
  return Lease(this, std::move(connection));
}

void PgPool::give_back(std::unique_ptr<PgConnection> connection) {
  // Returning here destroys the connection, which closes it.
  if (!connection->usable() || connection->bulky()) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
}

}  // namespace koravent::accounts
