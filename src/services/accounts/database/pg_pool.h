#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/accounts/database/pg_connection.h"

namespace koravent::accounts {

// Idle connections kept for reuse. A lease gives its connection back when it ends, unless the
// connection broke (a database that went away is reached again by the next lease) or carried
// a statement of over a megabyte (its buffers would keep that much).
class PgPool {
 public:
  class Lease {
   public:
    Lease(PgPool* pool, std::unique_ptr<PgConnection> connection)
        : pool_(pool), connection_(std::move(connection)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = default;
    ~Lease();
    PgConnection& operator*() { return *connection_; }
    PgConnection* operator->() { return connection_.get(); }

   private:
    PgPool* pool_;
    std::unique_ptr<PgConnection> connection_;
  };

  explicit PgPool(std::string conninfo) : conninfo_(std::move(conninfo)) {}

  DbResult<Lease> lease();

 private:
  void give_back(std::unique_ptr<PgConnection> connection);

  std::string conninfo_;
  std::mutex mutex_;  // guards idle_ only; never held while talking to the database
  std::vector<std::unique_ptr<PgConnection>> idle_;
};

}  // namespace koravent::accounts
