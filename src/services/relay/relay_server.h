#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/result.h"
#include "room/backlog_ledger.h"
#include "server/accept_loop.h"
#include "server/clocks.h"
#include "server/connection_registry.h"
#include "server/service_threads.h"
#include "services/relay/account_checks.h"
#include "services/relay/relay_options.h"
#include "services/relay/relay_routes.h"

namespace koravent::relay {

// Housekeeping runs this often: rooms end, deferred snapshot requests and keep-alives go out.
inline constexpr std::chrono::milliseconds kHousekeepingPeriod{250};
// Connections of one client address that have not upgraded (or were refused and wait for their
// close), as the account service allows.
inline constexpr std::size_t kWaitingPerAddress = 32;

// What a relay is started with.
struct RelaySetup {
  RelayOptions options;
  server::Clocks clocks;
  OrganisationCheck check_organisation;
  InvitationHandler invitations;
  // Asked for a room of no workspace; without one such rooms are refused with 503.
  SessionCheck check_session;
  std::size_t threads = 2;
  // A new connection closes when no request begins within this time.
  std::chrono::milliseconds first_byte_deadline{5'000};
};

// The relay: its listener, its I/O threads, every connection and room, and the housekeeping
// timer. With TLS files in its options its port serves only HTTPS and WSS. Stopped by stop() or
// its destruction.
class RelayServer {
 public:
  // Loads the TLS files, if any, binds the options' address and port (0 takes a free one) and
  // starts serving. Fails, with a sentence for the operator, when either cannot be done.
  static Result<std::unique_ptr<RelayServer>> start(RelaySetup setup);
  ~RelayServer();
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  std::uint16_t port() const { return port_; }
  const std::shared_ptr<RelayRooms>& rooms() const { return rooms_; }
  const std::shared_ptr<server::ConnectionRegistry>& connections() const { return connections_; }
  const SocketPlaces& socket_places() const { return *routes_->socket_places; }
  // The bytes waiting to be written to its sockets, over all rooms.
  const room::BacklogLedger& queued() const { return *queued_; }
  // Stops accepting, closes every connection and socket and joins the threads. More than one
  // call is harmless.
  void stop();

  explicit RelayServer(RelaySetup setup);

 private:
  void serve(boost::asio::ip::tcp::socket socket);
  void schedule_housekeeping();

  boost::asio::io_context context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  server::Clocks clocks_;
  std::shared_ptr<room::BacklogLedger> queued_;
  std::shared_ptr<RelayRooms> rooms_;
  std::shared_ptr<RelayRouteContext> routes_;
  std::optional<boost::asio::ssl::context> tls_;
  std::shared_ptr<server::ConnectionRegistry> connections_;
  std::chrono::milliseconds first_byte_deadline_;
  std::shared_ptr<server::AcceptLoop> accept_loop_;
  boost::asio::steady_timer housekeeping_;
  server::ServiceThreads threads_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopped_{false};
};

}  // namespace koravent::relay
