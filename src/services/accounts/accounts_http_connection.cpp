/*
 * Carries each request from the connection's executor to a worker and its answer back. on_request
 * handles read errors itself, works out the client's address and posts the request to the workers,
 * where the API runs and the outcome is logged. A second post returns to the connection's
 * executor, where respond is called. The shared pointer captured by both posts keeps the
 * connection alive in between.
 */
#include "services/accounts/accounts_http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>

#include "room/failure_hook.h"
#include "services/common/request_client.h"
#include "services/common/request_log.h"

namespace koravent::accounts {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

// The API's answer; a failure that escapes it is a 500, never a dropped connection.
services::HttpResponse answer(const AccountsApi& api, const services::HttpRequest& request,
                              const std::string& client) {
  const auto started = std::chrono::steady_clock::now();
  services::HttpResponse response;
  try {
    response = api.handle(request, client);
  } catch (const std::exception&) {
    response = rest_refusal(500, "The account service could not complete the request.");
  }
  // Logged after the catch, so a request that failed with an exception appears with its 500 and
  // its duration.
  services::log_request(request, client, response.result_int(),
                        std::chrono::steady_clock::now() - started);
  // The version goes first because keep_alive chooses the Connection header by it: HTTP/1.0 needs
  // an explicit keep-alive, while HTTP/1.1 keeps the connection open by default.
  response.version(request.version());
  response.keep_alive(request.keep_alive());
  return response;
}

}  // namespace

template <class Stream>
BasicAccountsHttpConnection<Stream>::BasicAccountsHttpConnection(
    Stream stream, std::shared_ptr<const AccountsRequests> requests,
    std::shared_ptr<room::RoomConnections> connections,
    std::chrono::milliseconds first_byte_deadline, net::ip::address peer)
    : Base(std::move(stream), std::move(connections), first_byte_deadline, kAccountsBodyLimit),
      requests_(std::move(requests)),
      peer_(peer) {}

template <class Stream>
std::shared_ptr<BasicAccountsHttpConnection<Stream>> BasicAccountsHttpConnection<Stream>::self() {
  return std::static_pointer_cast<BasicAccountsHttpConnection>(this->shared_from_this());
}

template <class Stream>
void BasicAccountsHttpConnection<Stream>::on_request(beast::error_code error) {
  if (error == http::error::body_limit || error == http::error::header_limit) {
    // Told why, then closed: the rest of the request is not read.
    auto refusal =
        rest_refusal(error == http::error::body_limit ? 413 : 431, "The request is too large.");
    refusal.keep_alive(false);
    this->respond(std::move(refusal));
    return;
  }
  if (error) {
    // Malformed, timed out, or simply closed by the client.
    this->close();
    return;
  }
  auto request = this->parser().release();
  // Must come before the post, which moves the request away.
  const std::string client =
      services::request_client(requests_->trusted_proxies, peer_, request).to_string();
  // The connection waits for its answer, held by the work.
  net::post(requests_->workers, [connection = self(), request = std::move(request), client] {
    room::run_guarded([&] {
      auto response = answer(*connection->requests_->api, request, client);
      // The worker does not touch the stream; respond is left to the connection's executor. The
      // lambda is mutable because a const capture could not be moved from.
      net::post(connection->executor(), [connection, response = std::move(response)]() mutable {
        room::run_guarded([&] { connection->respond(std::move(response)); });
      });
    });
  });
}

// The member bodies are visible in this file only and the header declares these instantiations
// extern, so another stream type needs a line in both places to link.
template class BasicAccountsHttpConnection<beast::tcp_stream>;
template class BasicAccountsHttpConnection<room::TlsStream>;

}  // namespace koravent::accounts
