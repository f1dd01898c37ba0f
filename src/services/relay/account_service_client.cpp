/*
 * Makes single HTTP calls to the account service, each on a fresh connection. The address is
 * checked once, and what it yields is kept in a Service that calls share and do not change. A
 * public call builds its request, and exchange picks a plain or TLS Exchange to carry it. That
 * object runs resolve, connect, handshake, write and read as a chain of callbacks on its own
 * strand, and finish ends it with an answer or a failure, whichever comes first.
 */
#include "services/relay/account_service_client.h"

#include <openssl/ssl.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/url/parse.hpp>
#include <optional>
#include <type_traits>

namespace koravent::relay {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Shared by every exchange under way, so the client may go while they finish.
struct AccountServiceClient::Service {
  asio::any_io_executor executor;
  bool tls = false;
  std::string host;  // a name or a bare address, for resolving and verifying
  std::string port;
  std::string authority;  // the Host header
  std::string base_path;  // without a trailing "/"
  std::string apikey;
  std::chrono::milliseconds timeout;
  // Set when tls is true; make_stream dereferences it without a check.
  std::unique_ptr<asio::ssl::context> tls_context;
};

namespace {

// More than any answer of the procedures the relay calls.
constexpr std::size_t kAnswerLimit = 1024 * 1024;

using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// One call: resolve, connect, (handshake,) write, read, all on one strand under one deadline.
template <class Stream>
class Exchange : public std::enable_shared_from_this<Exchange<Stream>> {
 public:
  using Done = std::function<void(Result<AccountServiceAnswer>)>;

  Exchange(std::shared_ptr<const AccountServiceClient::Service> service,
           http::request<http::string_body> request, Done done)
      : service_(std::move(service)),
        strand_(asio::make_strand(service_->executor)),
        resolver_(strand_),
        stream_(make_stream()),
        deadline_(strand_),
        request_(std::move(request)),
        done_(std::move(done)) {
    // A longer body makes the read fail, and the call then ends as unreached instead of filling
    // memory.
    parser_.body_limit(kAnswerLimit);
  }

  void start() {
    // Puts begin on the strand where the timer, resolver and stream handlers run too, so done_
    // needs no lock. Each handler holds self, which keeps the object alive between steps; it must
    // therefore be owned by a shared_ptr.
    asio::dispatch(strand_, [self = this->shared_from_this()] { self->begin(); });
  }

 private:
  Stream make_stream() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
      return Stream(strand_, *service_->tls_context);
    } else {
      return Stream(strand_);
    }
  }

  void begin() {
    // The clock starts before resolving and is not restarted between steps, so one timeout covers
    // the whole call.
    deadline_.expires_after(service_->timeout);
    deadline_.async_wait([self = this->shared_from_this()](beast::error_code error) {
      if (!error) self->finish(fail("The account service did not answer in time."));
    });
    resolver_.async_resolve(
        service_->host, service_->port,
        [self = this->shared_from_this()](beast::error_code error, tcp::resolver::results_type at) {
          if (error) return self->unreached();
          beast::get_lowest_layer(self->stream_)
              .async_connect(at, [self](beast::error_code error, const tcp::endpoint&) {
                if (error) return self->unreached();
                self->connected();
              });
        });
  }

  void connected() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
      SSL* ssl = stream_.native_handle();
      // Names are sent for the server's choice of certificate; addresses are not allowed there.
      beast::error_code not_an_address;
      asio::ip::make_address(service_->host, not_an_address);
      if (not_an_address && !SSL_set_tlsext_host_name(ssl, service_->host.c_str())) {
        return unreached();
      }
      // verify_peer checks the chain; this also requires the certificate to be for the host, since
      // a valid certificate of another host would otherwise pass. It must be in place before the
      // handshake starts.
      stream_.set_verify_callback(asio::ssl::host_name_verification(service_->host));
      stream_.async_handshake(asio::ssl::stream_base::client,
                              [self = this->shared_from_this()](beast::error_code error) {
                                if (error) return self->unreached();
                                self->send();
                              });
    } else {
      send();
    }
  }

  void send() {
    http::async_write(
        stream_, request_, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
          if (error) return self->unreached();
          http::async_read(
              self->stream_, self->buffer_, self->parser_,
              [self](beast::error_code error, std::size_t) {
                if (error) return self->unreached();
                auto& answer = self->parser_.get();
                // Any status counts as an answer, so a 401 or 500 arrives as a success and the
                // caller must look at it. The body can be moved out because the parser reads only
                // this one message.
                self->finish(AccountServiceAnswer{answer.result_int(), std::move(answer.body())});
              });
        });
  }

  void unreached() { finish(fail("The account service could not be reached.")); }

  void finish(Result<AccountServiceAnswer> result) {
    // Several callbacks can end up here, for instance the timer and then the read it aborted. The
    // first takes done_; later ones find it empty and return, so the caller hears once.
    if (!done_) return;
    auto done = std::move(done_);
    // A moved-from std::function is in an unspecified state, so it is emptied by hand for the
    // check above.
    done_ = nullptr;
    deadline_.cancel();
    resolver_.cancel();
    // Closing makes a pending connect, write or read complete with an error, which releases the
    // self it holds.
    beast::get_lowest_layer(stream_).close();
    done(std::move(result));
  }

  // Members are initialised in this order: strand_ needs service_, and the resolver, stream and
  // timer need strand_. Reordering them could build one from an uninitialised member.
  std::shared_ptr<const AccountServiceClient::Service> service_;
  asio::strand<asio::any_io_executor> strand_;
  tcp::resolver resolver_;
  Stream stream_;
  asio::steady_timer deadline_;
  http::request<http::string_body> request_;
  beast::flat_buffer buffer_;
  http::response_parser<http::string_body> parser_;
  Done done_;
};

std::unique_ptr<asio::ssl::context> verifying_tls_context(std::string_view extra_anchors) {
  auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
  if (SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION) != 1) {
    return nullptr;
  }
  beast::error_code error;
  context->set_default_verify_paths(error);
  if (error) return nullptr;
  if (!extra_anchors.empty()) {
    context->add_certificate_authority(asio::buffer(extra_anchors.data(), extra_anchors.size()),
                                       error);
    if (error) return nullptr;
  }
  // Without this a client handshake goes on even when the chain check fails.
  context->set_verify_mode(asio::ssl::verify_peer, error);
  if (error) return nullptr;
  return context;
}

}  // namespace

Result<std::shared_ptr<const AccountServiceClient>> AccountServiceClient::create(
    asio::any_io_executor executor, std::string_view accounts_url, std::string apikey,
    std::chrono::milliseconds timeout, std::string_view extra_anchors) {
  const auto parsed = boost::urls::parse_uri(accounts_url);
  const Failure bad_address = fail("The account service's address must be http(s)://host[:port].");
  if (!parsed) return bad_address;
  const auto& url = parsed.value();
  auto service = std::make_shared<Service>();
  service->tls = url.scheme() == "https";
  // User info, a query or a fragment is refused because nothing below would carry it into a
  // request.
  if ((!service->tls && url.scheme() != "http") || url.host().empty() || url.has_userinfo() ||
      url.has_query() || url.has_fragment()) {
    return bad_address;
  }
  service->executor = std::move(executor);
  // An IPv6 host loses its brackets here, as resolving and verifying need, while authority keeps
  // them, with any port, for the Host header.
  service->host = url.host_address();
  service->port = url.has_port() ? std::string(url.port()) : service->tls ? "443" : "80";
  service->authority = std::string(url.encoded_host_and_port());
  service->base_path = std::string(url.encoded_path());
  // Paths given to request_to begin with "/", so a base of "/api/" becomes "/api" and yields
  // "/api/auth/v1/user" without a double slash. A base of "/" becomes empty.
  while (!service->base_path.empty() && service->base_path.back() == '/') {
    service->base_path.pop_back();
  }
  service->apikey = std::move(apikey);
  service->timeout = timeout;
  if (service->tls) {
    service->tls_context = verifying_tls_context(extra_anchors);
    if (!service->tls_context) return fail("TLS for the account service could not be prepared.");
  }
  // The constructor is private, which std::make_shared cannot reach, hence the plain new.
  return std::shared_ptr<const AccountServiceClient>(new AccountServiceClient(std::move(service)));
}

AccountServiceClient::AccountServiceClient(std::shared_ptr<const Service> service)
    : service_(std::move(service)) {}

http::request<http::string_body> AccountServiceClient::request_to(http::verb method,
                                                                  std::string_view path,
                                                                  const std::string& token) const {
  http::request<http::string_body> request{method, service_->base_path + std::string(path), 11};
  request.set(http::field::host, service_->authority);
  request.set("apikey", service_->apikey);
  request.set(http::field::authorization, "Bearer " + token);
  request.set(http::field::accept, "application/json");
  // Asks the service to close after its answer, as each exchange uses its connection once.
  request.keep_alive(false);
  return request;
}

void AccountServiceClient::exchange(http::request<http::string_body> request,
                                    std::function<void(Result<AccountServiceAnswer>)> done) const {
  // Sets Content-Length from the body, so the body must be complete before this call.
  request.prepare_payload();
  if (service_->tls) {
    std::make_shared<Exchange<TlsStream>>(service_, std::move(request), std::move(done))->start();
  } else {
    std::make_shared<Exchange<beast::tcp_stream>>(service_, std::move(request), std::move(done))
        ->start();
  }
}

void AccountServiceClient::call_procedure(
    std::string_view procedure, const std::string& token, std::string body,
    std::function<void(Result<AccountServiceAnswer>)> done) const {
  auto request = request_to(http::verb::post, "/rest/v1/rpc/" + std::string(procedure), token);
  request.set(http::field::content_type, "application/json");
  request.body() = std::move(body);
  exchange(std::move(request), std::move(done));
}

void AccountServiceClient::current_user(
    const std::string& token, std::function<void(Result<AccountServiceAnswer>)> done) const {
  // A success here means only that an answer came; its status tells whether the token was
  // accepted.
  exchange(request_to(http::verb::get, "/auth/v1/user", token), std::move(done));
}

}  // namespace koravent::relay
