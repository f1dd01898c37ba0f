#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"
#include "services/accounts/accounts_api.h"
#include "services/accounts/mail_sender.h"
#include "services/accounts/mail_settings.h"
#include "services/accounts/migrations.h"
#include "services/common/http_server.h"

namespace koravent::accounts {

struct AccountsStartup {
  AccountsSettings settings;
  std::string database_url;   // the login role's connection (owns nothing)
  std::string migration_url;  // the owner's connection, for the migrations
  std::string address = "127.0.0.1";
  unsigned short port = 47321;  // 0: a free port
  int network_threads = 2;
  int worker_threads = 4;            // database calls and password hashing
  std::optional<MailSettings> mail;  // none: the outbox is not sent (tests that need no mail)
};

// The running service: migrations applied, the HTTP server listening. Network threads only
// read and write; every request's blocking work goes to the worker pool.
class AccountsServer {
 public:
  // Applies the migrations, then listens. Refused when the secret is short, a migration fails
  // or changed, or the address cannot be bound.
  static Result<std::unique_ptr<AccountsServer>> start(
      AccountsStartup startup, const std::vector<Migration>& migrations = compiled_migrations());
  ~AccountsServer();

  unsigned short port() const { return server_->port(); }
  void stop();

  explicit AccountsServer(const AccountsStartup& startup);

 private:
  boost::asio::io_context network_;
  boost::asio::thread_pool workers_;
  std::shared_ptr<AccountsApi> api_;
  std::unique_ptr<services::HttpServer> server_;
  std::vector<std::thread> threads_;
  std::unique_ptr<MailSender> mail_sender_;
  bool stopped_ = false;
};

}  // namespace koravent::accounts
