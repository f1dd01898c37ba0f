#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "server/service_connection.h"
#include "services/relay/refused_socket.h"
#include "services/relay/relay_routes.h"

namespace koravent::relay {

// Bodies the relay reads at most (an invitation's); a larger one is answered 413.
inline constexpr std::size_t kRelayBodyLimit = 4 * 1024;

// One HTTP/1.1 connection to the relay from `peer`, over plain TCP or TLS: requests are answered
// through the routes, for the client behind the peer (see TrustedProxies), under whose caps the
// connection counts from its request on (429 when that client has used its share), and a socket
// upgrade is handed over to a socket session on the same stream. While an answer is awaited (the
// account service's word) it reads nothing more; an answer that does not come within 15 s is a
// 503. Each answer, and each socket turned away, is one line of the relay's log.
template <class Stream>
class BasicRelayHttpConnection
    : public server::BasicServiceConnection<Stream, BasicRelayHttpConnection<Stream>,
                                            RelayRouteContext, kRelayBodyLimit> {
  using Base = server::BasicServiceConnection<Stream, BasicRelayHttpConnection<Stream>,
                                              RelayRouteContext, kRelayBodyLimit>;

 public:
  using Base::Base;

  void shut_down() override;

 private:
  std::optional<server::HttpResponse> refusal_past(boost::beast::error_code limit) override;
  void serve() override;
  void await_answer();
  void on_answer(RelayAnswer answer);
  void upgrade(RelayUpgrade upgrade);
  // Accepts the socket request and closes it at once with the refusal's code and reason.
  void refuse_socket(SocketRefusal refusal);

  boost::asio::steady_timer answer_deadline_{this->executor()};
  // The request being answered, headers only, when it was read and for whom.
  std::optional<room::RoomRequest> request_;
  std::chrono::steady_clock::time_point started_;
  std::string client_;
};

extern template class BasicRelayHttpConnection<boost::beast::tcp_stream>;
extern template class BasicRelayHttpConnection<server::TlsStream>;

using RelayHttpConnection = BasicRelayHttpConnection<boost::beast::tcp_stream>;
using TlsRelayHttpConnection = BasicRelayHttpConnection<server::TlsStream>;

}  // namespace koravent::relay
