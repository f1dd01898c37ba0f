#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "services/accounts/database/pg_connection.h"

namespace koravent::accounts::testing {

// A database of this process's own, copied from the migrated template of the throw-away
// cluster that tests/services/accounts/test-cluster started (its folder is in
// KORAVENT_TEST_CLUSTER_FILE).
class TestDatabase {
 public:
  TestDatabase() : TestDatabase("template koravent_template") {}
  // An empty database, as a new installation (or an earlier release) starts from.
  struct Empty {};
  explicit TestDatabase(Empty) : TestDatabase("") {}
  ~TestDatabase() { admin("drop database if exists " + name_ + " with (force)"); }

  std::string url(const std::string& user) const {
    return "host=" + folder_ + " user=" + user + " dbname=" + name_;
  }
  std::string service_url() const { return url("koravent_service"); }
  std::string owner_url() const { return url("koravent_owner"); }
  const std::string& folder() const { return folder_; }
  const std::string& name() const { return name_; }

  // A connection as the owner, for looking at what the service stored.
  std::unique_ptr<PgConnection> owner() const { return connect(owner_url()); }
  std::unique_ptr<PgConnection> service() const { return connect(service_url()); }

  static std::unique_ptr<PgConnection> connect(const std::string& url) {
    auto opened = PgConnection::open(url);
    if (!opened.ok()) throw std::runtime_error("no connection: " + url);
    return std::move(opened.value());
  }

 private:
  void admin(const std::string& sql) const {
    auto connection = connect("host=" + folder_ + " user=postgres dbname=postgres");
    auto done = connection->run_script(sql);
    if (!done.ok()) throw std::runtime_error(sql + ": " + done.error().message);
  }

  explicit TestDatabase(const std::string& from) {
    const char* path_file = std::getenv("KORAVENT_TEST_CLUSTER_FILE");
    if (path_file == nullptr) throw std::runtime_error("KORAVENT_TEST_CLUSTER_FILE is not set");
    std::ifstream in(path_file);
    std::getline(in, folder_);
    static std::atomic<int> counter{0};
    name_ = "test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    admin("create database " + name_ + " " + from + " owner koravent_owner");
  }

  std::string folder_;
  std::string name_;
};

}  // namespace koravent::accounts::testing
