#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <cstddef>
#include <memory>

#include "room/room_http_connection_base.h"
#include "services/accounts/accounts_api.h"
#include "services/common/trusted_proxies.h"

namespace koravent::accounts {

// The largest body the service reads: a whole workspace's programmes go up in one POST, and the
// program's store keeps them in its 5 MB of local storage, which UTF-8 and the rows' own
// fields make at most about twice as large. A larger body is answered 413.
inline constexpr std::size_t kAccountsBodyLimit = 16 * 1024 * 1024;

// What every connection of the account service shares.
struct AccountsRequests {
  std::shared_ptr<const AccountsApi> api;
  // Database work and password hashing: never on the network threads.
  boost::asio::any_io_executor workers;
  services::TrustedProxies trusted_proxies;
};

// One HTTP/1.1 connection to the account service, over plain TCP or TLS: each request is
// answered by the API on a worker thread, for the client behind the peer (see TrustedProxies);
// nothing more is read until it is answered.
template <class Stream>
class BasicAccountsHttpConnection : public room::BasicRoomHttpConnection<Stream> {
 public:
  BasicAccountsHttpConnection(Stream stream, std::shared_ptr<const AccountsRequests> requests,
                              std::shared_ptr<room::RoomConnections> connections,
                              std::chrono::milliseconds first_byte_deadline,
                              boost::asio::ip::address peer);

 private:
  using Base = room::BasicRoomHttpConnection<Stream>;

  void on_request(boost::beast::error_code error) override;
  std::shared_ptr<BasicAccountsHttpConnection> self();

  std::shared_ptr<const AccountsRequests> requests_;
  boost::asio::ip::address peer_;
};

extern template class BasicAccountsHttpConnection<boost::beast::tcp_stream>;
extern template class BasicAccountsHttpConnection<room::TlsStream>;

using AccountsHttpConnection = BasicAccountsHttpConnection<boost::beast::tcp_stream>;
using TlsAccountsHttpConnection = BasicAccountsHttpConnection<room::TlsStream>;

}  // namespace koravent::accounts
