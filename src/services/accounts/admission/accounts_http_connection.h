#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "server/connection_source.h"
#include "server/service_connection.h"
#include "server/trusted_proxies.h"
#include "services/accounts/admission/body_budget.h"
#include "services/accounts/admission/request_gate.h"
#include "services/accounts/api/accounts_api.h"

namespace koravent::accounts {

// What every connection of the account service shares.
struct AccountsRequests {
  std::shared_ptr<const AccountsApi> api;
  // Database work and password hashing: never on the network threads.
  boost::asio::any_io_executor workers;
  server::TrustedProxies trusted_proxies;
  // The bytes of bodies held at once, across every connection.
  std::shared_ptr<BodyBudget> bodies;
};

// One HTTP/1.1 connection to the account service, over plain TCP or TLS: each request is
// judged on its header first (a refusal is answered without reading the body; a signed-in body
// is read only for a live session), its body charged to the body budget as it arrives (past
// what fits, it is answered 503 and not read further), then answered by the API on a worker
// thread, for the client behind the peer (see TrustedProxies); nothing more is read until it is
// answered.
template <class Stream>
class BasicAccountsHttpConnection
    : public server::BasicServiceConnection<Stream, BasicAccountsHttpConnection<Stream>,
                                            AccountsRequests, kSignedInBodyLimit> {
  using Base = server::BasicServiceConnection<Stream, BasicAccountsHttpConnection<Stream>,
                                              AccountsRequests, kSignedInBodyLimit>;

 public:
  using Base::Base;

 private:
  void on_header() override;
  void check_session_then_read(BodyAllowance allowance);
  void read_body_within(const BodyAllowance& allowance);
  bool on_body_bytes(std::size_t bytes) override;
  void answer_now(server::HttpResponse response);
  std::optional<server::HttpResponse> refusal_past(boost::beast::error_code limit) override;
  void serve() override;

  // The request being read: its client (as logged, and as its limits know it), when its header
  // came, and its body's place.
  std::string client_;
  server::ConnectionSource client_key_;
  std::chrono::steady_clock::time_point started_;
  std::unique_ptr<BodyBudget::Place> body_place_;
};

extern template class BasicAccountsHttpConnection<boost::beast::tcp_stream>;
extern template class BasicAccountsHttpConnection<server::TlsStream>;

using AccountsHttpConnection = BasicAccountsHttpConnection<boost::beast::tcp_stream>;
using TlsAccountsHttpConnection = BasicAccountsHttpConnection<server::TlsStream>;

}  // namespace koravent::accounts
