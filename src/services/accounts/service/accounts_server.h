#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "server/accept_loop.h"
#include "server/connection_registry.h"
#include "server/service_threads.h"
#include "server/tls_context.h"
#include "server/trusted_proxies.h"
#include "services/accounts/admission/accounts_http_connection.h"
#include "services/accounts/admission/body_budget.h"
#include "services/accounts/api/accounts_api.h"
#include "services/accounts/database/migrations.h"
#include "services/accounts/mail/mail_sender.h"
#include "services/accounts/mail/mail_settings.h"

namespace koravent::accounts {

// How many connections the service holds at once. Every connection waits for a request or its
// answer (none upgrades), so the per-address cap bounds one client's share; the reserve is kept
// for this machine (a relay beside it, a health check) however many clients elsewhere connect.
inline server::ConnectionLimits default_accounts_connection_limits() {
  server::ConnectionLimits limits;
  limits.connections = 1024;
  limits.reserve = 64;
  limits.waiting_per_address = 32;
  limits.first_byte_deadline = std::chrono::seconds(5);
  return limits;
}

struct AccountsStartup {
  AccountsSettings settings;
  std::string database_url;   // the login role's connection (owns nothing)
  std::string migration_url;  // the owner's connection, for the migrations
  std::string address = "127.0.0.1";
  unsigned short port = 47321;          // 0: a free port
  std::optional<server::TlsFiles> tls;  // given: the port serves only HTTPS
  server::TrustedProxies trusted_proxies;
  server::ConnectionLimits connection_limits = default_accounts_connection_limits();
  // Bytes of request bodies held at once, and one client's and one account's part.
  BodyBudgetLimits body_budget;
  int network_threads = 2;
  int worker_threads = 4;            // database calls and password hashing
  std::optional<MailSettings> mail;  // none: the outbox is not sent (tests that need no mail)
};

// The running service: migrations applied, the HTTP server listening. Network threads only
// read and write; every request's blocking work goes to the worker pool.
class AccountsServer {
 public:
  // Loads the TLS files, if any, applies the migrations, then listens. Refused when the secret
  // is short, a TLS file is unusable, a migration fails or changed, or the address cannot be
  // bound.
  static Result<std::unique_ptr<AccountsServer>> start(
      AccountsStartup startup, const std::vector<Migration>& migrations = compiled_migrations());
  ~AccountsServer();
  AccountsServer(const AccountsServer&) = delete;
  AccountsServer& operator=(const AccountsServer&) = delete;

  unsigned short port() const { return port_; }
  // The bytes of request bodies held now.
  const BodyBudget& body_budget() const { return *requests_->bodies; }
  // Stops accepting, closes every connection, lets the worker pool finish and joins the
  // threads. More than one call is harmless.
  void stop();

  explicit AccountsServer(const AccountsStartup& startup);

 private:
  void serve(boost::asio::ip::tcp::socket socket);

  // Declared first: destroyed last, after the connections that its work holds.
  boost::asio::thread_pool workers_;
  boost::asio::io_context network_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::shared_ptr<AccountsApi> api_;  // its public address is set once the port is known
  std::shared_ptr<const AccountsRequests> requests_;
  std::optional<boost::asio::ssl::context> tls_;
  std::shared_ptr<server::ConnectionRegistry> connections_;
  std::chrono::milliseconds first_byte_deadline_;
  std::shared_ptr<server::AcceptLoop> accept_loop_;
  server::ServiceThreads threads_;
  std::unique_ptr<MailSender> mail_sender_;
  unsigned short port_ = 0;
  std::atomic<bool> stopped_{false};
};

}  // namespace koravent::accounts
