#include "services/accounts/admission/accounts_http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>

#include "server/failure_hook.h"
#include "server/request_client.h"
#include "services/service_common/cors.h"
#include "services/service_common/request_log.h"

namespace koravent::accounts {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

constexpr const char* kTooLarge = "The request is too large.";
constexpr const char* kBusy = "The account service is busy. Try again in a moment.";

// The API's answer; a failure that escapes it is a 500, never a dropped connection.
server::HttpResponse answer(const AccountsApi& api, const server::HttpRequest& request,
                            const std::string& client,
                            std::chrono::steady_clock::time_point started) {
  server::HttpResponse response;
  try {
    response = api.handle(request, client);
  } catch (const std::exception&) {
    response = rest_refusal(500, "The account service could not complete the request.");
    // The API adds CORS headers to its own answers; a page reads this one only with them.
    services::add_cors_headers(request, response);
  }
  services::log_request(request, client, response.result_int(),
                        std::chrono::steady_clock::now() - started);
  response.version(request.version());
  response.keep_alive(request.keep_alive());
  return response;
}

}  // namespace

template <class Stream>
void BasicAccountsHttpConnection<Stream>::on_header() {
  started_ = std::chrono::steady_clock::now();
  const auto& header = this->parser().get();
  client_ =
      server::request_client(this->context()->trusted_proxies, this->peer(), header).to_string();
  auto verdict = this->context()->api->judge_header(header);
  if (auto* refusal = std::get_if<server::HttpResponse>(&verdict)) {
    answer_now(std::move(*refusal));
    return;
  }
  const auto allowance = std::get<BodyAllowance>(verdict);
  const auto declared = this->parser().content_length();
  const bool chunked = this->parser().chunked();
  if (!declared && !chunked) {
    this->read_body();  // none: the request is whole
    return;
  }
  if (declared && *declared > allowance.limit) {
    answer_now(refusal_for(header, 413, kTooLarge));
    return;
  }
  // A body of unknown length may grow to the limit: it takes that much.
  const std::size_t bytes = declared ? static_cast<std::size_t>(*declared) : allowance.limit;
  if (allowance.signed_in && (chunked || bytes > kSessionlessBodyLimit)) {
    check_session_then_read(allowance, bytes);
  } else {
    read_body_within(allowance, bytes);
  }
}

// Larger than anyone may send: only a live session's body is read. The check asks the
// database, so it runs on a worker; the connection reads nothing meanwhile.
template <class Stream>
void BasicAccountsHttpConnection<Stream>::check_session_then_read(BodyAllowance allowance,
                                                                  std::size_t bytes) {
  net::post(this->context()->workers,
            [connection = this->self(), header = this->parser().get(), allowance, bytes] {
              server::run_guarded([&] {
                auto refusal = connection->context()->api->ended_session_refusal(header);
                net::post(connection->executor(),
                          [connection, refusal = std::move(refusal), allowance, bytes]() mutable {
                            server::run_guarded([&] {
                              if (connection->closed()) return;
                              if (refusal) {
                                connection->answer_now(std::move(*refusal));
                              } else {
                                connection->read_body_within(allowance, bytes);
                              }
                            });
                          });
              });
            });
}

template <class Stream>
void BasicAccountsHttpConnection<Stream>::read_body_within(BodyAllowance allowance,
                                                           std::size_t bytes) {
  body_place_ = this->context()->bodies->reserve(bytes, allowance.signed_in);
  if (!body_place_) {
    answer_now(refusal_for(this->parser().get(), 503, kBusy));
    return;
  }
  this->parser().body_limit(allowance.limit);
  // Grown chunk by chunk, the text could take about twice its place: it takes its place at once.
  if (this->parser().chunked()) this->parser().get().body().reserve(bytes);
  this->read_body();
}

// Answered on the header: the body stays unread and the connection closes after the answer. A
// page reads the answer's message only with its CORS headers.
template <class Stream>
void BasicAccountsHttpConnection<Stream>::answer_now(server::HttpResponse response) {
  const auto& header = this->parser().get();
  services::log_request(header, client_, response.result_int(),
                        std::chrono::steady_clock::now() - started_);
  services::add_cors_headers(header, response);
  response.version(header.version());
  response.keep_alive(header.keep_alive());
  response.prepare_payload();
  this->respond(std::move(response));
}

// Only past the body's limit is the header whole, to tell which routes' form the answer takes.
template <class Stream>
std::optional<server::HttpResponse> BasicAccountsHttpConnection<Stream>::refusal_past(
    beast::error_code limit) {
  const auto& header = this->parser().get();
  auto refusal = limit == http::error::body_limit ? refusal_for(header, 413, kTooLarge)
                                                  : rest_refusal(431, kTooLarge);
  services::add_cors_headers(header, refusal);
  return refusal;
}

template <class Stream>
void BasicAccountsHttpConnection<Stream>::serve() {
  // The body's place goes with the request to its worker, and back to the budget after it. On
  // a failure it stays until the connection goes: the parser holds what was read till then.
  auto body_place = std::move(body_place_);
  body_place_.reset();
  auto request = this->parser().release();
  // The connection waits for its answer, held by the work.
  net::post(this->context()->workers, [connection = this->self(), request = std::move(request),
                                       client = client_, started = started_,
                                       body_place = std::move(body_place)]() mutable {
    server::run_guarded([&] {
      auto response = answer(*connection->context()->api, request, client, started);
      // Done with the body: its place is free before the answer is even written.
      request = {};
      body_place.reset();
      net::post(connection->executor(), [connection, response = std::move(response)]() mutable {
        server::run_guarded([&] { connection->respond(std::move(response)); });
      });
    });
  });
}

template class BasicAccountsHttpConnection<beast::tcp_stream>;
template class BasicAccountsHttpConnection<server::TlsStream>;

}  // namespace koravent::accounts
