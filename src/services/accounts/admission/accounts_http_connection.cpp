#include "services/accounts/admission/accounts_http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>

#include "server/connection_source.h"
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
constexpr const char* kConflictingLength = "The request's length is given in conflicting ways.";

// The API's answer; a failure that escapes it is a 500, never a dropped connection.
server::HttpResponse answer(const AccountsApi& api, server::HttpRequest& request,
                            const std::string& client, const server::ConnectionSource& client_key,
                            std::chrono::steady_clock::time_point started) {
  server::HttpResponse response;
  try {
    response = api.handle(request, server::client_key_text(client_key));
  } catch (const std::exception& failure) {
    services::log_failure(request, std::string("an exception: ") + failure.what());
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
  const auto client =
      server::request_client(this->context()->trusted_proxies, this->peer(), header);
  client_ = client.to_string();
  client_key_ = server::connection_source(client);
  // Through a trusted proxy the connection counts from here on for the client it names.
  if (!this->connections()->client_known(this, client)) {
    answer_now(refusal_for(header, 503, kBusy));
    return;
  }
  auto verdict = this->context()->api->judge_header(header);
  if (auto* refusal = std::get_if<server::HttpResponse>(&verdict)) {
    answer_now(std::move(*refusal));
    return;
  }
  auto allowance = std::get<BodyAllowance>(std::move(verdict));
  const auto declared = this->parser().content_length();
  const bool chunked = this->parser().chunked();
  if ((!declared || *declared == 0) && !chunked) {
    this->read_body();  // none: the request is whole
    return;
  }
  if (declared && *declared > allowance.limit) {
    answer_now(refusal_for(header, 413, kTooLarge));
    return;
  }
  if (allowance.signed_in) {
    check_session_then_read(std::move(allowance));
  } else {
    read_body_within(allowance);
  }
}

// A token whose session has ended holds no place: the body is read only once the database has
// confirmed the session. The check runs on a worker; the connection reads nothing meanwhile.
template <class Stream>
void BasicAccountsHttpConnection<Stream>::check_session_then_read(BodyAllowance allowance) {
  net::post(this->context()->workers, [connection = this->self(), header = this->parser().get(),
                                       allowance = std::move(allowance)]() mutable {
    server::run_guarded([&] {
      auto refusal = connection->context()->api->ended_session_refusal(header);
      net::post(connection->executor(), [connection, refusal = std::move(refusal),
                                         allowance = std::move(allowance)]() mutable {
        server::run_guarded([&] {
          if (connection->closed()) return;
          if (refusal) {
            connection->answer_now(std::move(*refusal));
          } else {
            connection->read_body_within(allowance);
          }
        });
      });
    });
  });
}

template <class Stream>
void BasicAccountsHttpConnection<Stream>::read_body_within(const BodyAllowance& allowance) {
  BodyBudget::Holder holder{
      allowance.signed_in ? BodyBudget::Share::signed_in : BodyBudget::Share::without_session,
      client_key_, allowance.account};
  // Given up for another body: the connection closes, on its own strand.
  auto give_up = [weak = std::weak_ptr<BasicAccountsHttpConnection>(this->self()),
                  executor = this->executor()] {
    net::post(executor, [weak] {
      server::run_guarded([&] {
        if (auto connection = weak.lock()) connection->close();
      });
    });
  };
  body_place_ = this->context()->bodies->open(std::move(holder), std::move(give_up),
                                              std::chrono::steady_clock::now());
  this->parser().body_limit(allowance.limit);
  // Grown chunk by chunk the text would be copied as it doubles; reserved, only the pages its
  // bytes fill are ever in memory (a declared length is reserved by the parser the same way).
  if (this->parser().chunked()) this->parser().get().body().reserve(allowance.limit);
  this->read_body();
}

template <class Stream>
bool BasicAccountsHttpConnection<Stream>::on_body_bytes(std::size_t bytes) {
  if (!body_place_ || body_place_->charge(bytes, std::chrono::steady_clock::now())) return true;
  answer_now(refusal_for(this->parser().get(), 503, kBusy));
  return false;
}

// Answered on the header: the body stays unread and the connection closes after the answer. A
// page reads the answer's message only with its CORS headers.
template <class Stream>
void BasicAccountsHttpConnection<Stream>::answer_now(server::HttpResponse response) {
  // What was read of the body goes with the answer (respond drops it), and so does its place.
  body_place_.reset();
  const auto& header = this->parser().get();
  services::log_request(header, client_, response.result_int(),
                        std::chrono::steady_clock::now() - started_);
  services::add_cors_headers(header, response);
  response.version(header.version());
  response.keep_alive(header.keep_alive());
  response.prepare_payload();
  this->respond(std::move(response));
}

// Past the body's limit the header is whole; with conflicting framing the request line is,
// which tells the routes' form the answer takes.
template <class Stream>
std::optional<server::HttpResponse> BasicAccountsHttpConnection<Stream>::refusal_past(
    beast::error_code limit) {
  body_place_.reset();  // what was read goes with the answer
  const auto& header = this->parser().get();
  auto refusal = limit == http::error::body_limit ? refusal_for(header, 413, kTooLarge)
                 : server::is_conflicting_framing(limit)
                     ? refusal_for(header, 400, kConflictingLength)
                     : rest_refusal(431, kTooLarge);
  services::add_cors_headers(header, refusal);
  return refusal;
}

template <class Stream>
void BasicAccountsHttpConnection<Stream>::serve() {
  // The body's place goes with the request to its worker, and back to the budget after it.
  auto body_place = std::move(body_place_);
  if (body_place) body_place->whole();
  auto request = this->parser().release();
  // The connection waits for its answer, held by the work.
  net::post(
      this->context()->workers,
      [connection = this->self(), request = std::move(request), client = client_,
       client_key = client_key_, started = started_, body_place = std::move(body_place)]() mutable {
        server::run_guarded([&] {
          auto response = answer(*connection->context()->api, request, client, client_key, started);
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
