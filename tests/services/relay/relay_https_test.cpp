// The relay's port over TLS: HTTPS requests and WSS sockets with the certificate as the client's
// anchor, nothing without it; and the account service's client over https.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream_base.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "server/tls_context.h"
#include "services/relay/organisation_check.h"
#include "services/relay/relay_fixture.h"
#include "services/test_certificate.h"

namespace koravent::relay {
namespace {

using namespace testing;
using services::testing::TestCertificate;
using services::testing::untrusting_client_context;
namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

const std::string kDevice = uuid_number(1);

// One request over TLS to 127.0.0.1, checked by the client context; unanswered when the
// handshake or the exchange fails.
RawAnswer https_exchange(std::uint16_t port, const std::string& request, net::ssl::context& tls) {
  net::io_context context;
  TlsStream stream(context, tls);
  RawAnswer answer;
  beast::flat_buffer buffer;
  // Set once and not renewed, so the 5 s cover connecting, handshake, request and answer together.
  beast::get_lowest_layer(stream).expires_after(5s);
  beast::get_lowest_layer(stream).async_connect(
      net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port),
      [&](beast::error_code error) {
        if (error) return;
        // Each step starts the next only on success. An error starts nothing more, so the context
        // runs out of work and `answered` stays as it was constructed.
        stream.async_handshake(net::ssl::stream_base::client, [&](beast::error_code error) {
          if (error) return;
          net::async_write(stream, net::buffer(request), [&](beast::error_code error, std::size_t) {
            if (error) return;
            // An answer cut short ends in an error and counts as unanswered. Only `response` and
            // `answered` are filled here, not the answer's `headers`.
            http::async_read(
                stream, buffer, answer.response,
                [&](beast::error_code error, std::size_t) { answer.answered = !error; });
          });
        });
      });
  // One second longer than the stream's deadline, so that a timed-out step still reports its error
  // here. The handlers refer to this function's locals and must not run after it returns.
  context.run_for(6s);
  return answer;
}

// Made before the relay that serves it.
struct WithCertificate {
  TestCertificate certificate;
};

// Bases are constructed in the order listed, so the certificate's files exist when the arguments
// for RelayTest are evaluated. As a member of this class the certificate would be made only after
// RelayTest. Destruction runs the other way, and the certificate outlives the relay.
class RelayOverTlsTest : protected WithCertificate, public RelayTest {
 protected:
  RelayOverTlsTest()
      : RelayTest(
            32, 1'000, 2,
            TlsFiles{certificate.certificate_path().string(), certificate.key_path().string()}) {}

  // Returns the answer unchecked, because one test expects a created room and the other expects no
  // answer to the same request.
  RawAnswer create_over_tls(net::ssl::context& tls) {
    return https_exchange(port(),
                          creation_request(port(), {{"Authorization", "Bearer " + token()}}), tls);
  }
};

TEST_F(RelayOverTlsTest, CreationAndSocketsWorkWithTheCertificateAsTheOnlyAnchor) {
  auto trusting = certificate.client_context();
  const auto created = create_over_tls(trusting);
  ASSERT_TRUE(created.answered);
  ASSERT_EQ(created.response.result_int(), 201) << created.response.body();
  const auto descriptor = boost::json::parse(created.response.body()).as_object();
  const std::string here = "127.0.0.1:" + std::to_string(port());
  const std::string media_link(descriptor.at("mediaUrl").as_string());
  const std::string media_socket(descriptor.at("mediaSocketUrl").as_string());
  // rfind from position 0 can match only at the start, so this is a prefix check: the links must
  // carry the TLS schemes and the port the relay really listens on.
  EXPECT_EQ(media_link.rfind("https://" + here + "/join/", 0), 0u) << media_link;
  EXPECT_EQ(media_socket.rfind("wss://" + here + "/ws/", 0), 0u) << media_socket;

  // The operator's socket over TLS: its frame comes back to it, as to every socket of the room.
  const std::string room_id(descriptor.at("roomId").as_string());
  TlsTestSocket media(trusting);
  ASSERT_EQ(media.open(port(), "/ws/" + token_of(media_socket)), 101);
  const auto snapshot =
      text_of(envelope(room_id, kDevice, clocks_.wall_ms(),
                       {{"type", "snapshot"}, {"state", {{"roomName", "Hall"}}}}));
  ASSERT_TRUE(media.send(snapshot));
  EXPECT_EQ(media.receive(), snapshot);
}

TEST_F(RelayOverTlsTest, ClientsWithoutTheAnchorOrWithoutTlsGetNothing) {
  auto untrusting = untrusting_client_context();
  EXPECT_FALSE(create_over_tls(untrusting).answered);

  // The room is created with the anchor so that the token below is a real one: the sockets then
  // fail over TLS and not over an unknown link.
  auto trusting = certificate.client_context();
  const auto created = create_over_tls(trusting);
  ASSERT_EQ(created.response.result_int(), 201);
  const auto media =
      token_of(boost::json::parse(created.response.body()).at("mediaSocketUrl").as_string());
  TlsTestSocket unanchored(untrusting);
  // 0 instead of an HTTP status: the handshake fails before an upgrade can be answered.
  EXPECT_EQ(unanchored.open(port(), "/ws/" + media), 0);

  // Plain HTTP on the TLS port: closed without an answer.
  EXPECT_FALSE(
      raw_exchange(port(), creation_request(port(), {{"Authorization", "Bearer " + token()}}))
          .answered);
  TestSocket plain;
  EXPECT_NE(plain.open(port(), "/ws/" + media), 101);
}

TEST(RelayStart, FilesThatDoNotLoadStopTheStartWithTheirSentence) {
  const TestCertificate certificate;
  // A second certificate with a key of its own: both files of the first case are readable, and
  // only the pairing is wrong.
  const TestCertificate other;
  const struct {
    const char* name;
    TlsFiles files;
    const char* sentence;
  } cases[] = {
      {"another certificate's key",
       {certificate.certificate_path().string(), other.key_path().string()},
       "does not belong to the certificate"},
      {"unreadable key",
       {certificate.certificate_path().string(), certificate.key_path().string() + ".missing"},
       "cannot be read"},
  };
  for (const auto& c : cases) {
    // Built anew for each case, since start() is handed the setup by move.
    RelaySetup setup;
    // Port 0 lets the system choose a free port, so a port in use cannot be the reason for the
    // failure.
    setup.options.port = 0;
    setup.options.secret = kSecret;
    setup.options.tls = c.files;
    const auto started = RelayServer::start(std::move(setup));
    ASSERT_FALSE(started.ok()) << c.name;
    EXPECT_NE(started.error().find(c.sentence), std::string::npos)
        << c.name << ": " << started.error();
  }
}

// An account service over HTTPS with the test certificate that answers every call with the
// same body, one connection at a time, until closed.
class HttpsAccountService {
 public:
  // The acceptor listens from here on, but nothing is accepted until `io` runs. The handlers hold
  // `this`, so the service must not be destroyed while `io` still runs them.
  HttpsAccountService(net::io_context& io, const TestCertificate& certificate, std::string body)
      : acceptor_(io, {net::ip::make_address("127.0.0.1"), 0}),
        tls_(server::make_tls_server_context(
                 {certificate.certificate_path().string(), certificate.key_path().string()})
                 .value()),
        body_(std::move(body)) {
    accept();
  }

  // Port 0 was bound, so the real port is read from the acceptor. Call this before close(), as a
  // closed acceptor has no endpoint to give.
  std::string url() const {
    return "https://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
  }
  // Cancels the waiting accept, whose handler then returns without starting another. That takes
  // away the work that would keep `io` running.
  void close() { acceptor_.close(); }

 private:
  // Everything one connection needs until its last handler. Each handler holds the shared pointer,
  // so stream and buffers live as long as an operation uses them.
  struct Exchange {
    explicit Exchange(net::ip::tcp::socket socket, net::ssl::context& tls)
        : stream(std::move(socket), tls) {}
    TlsStream stream;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response<http::string_body> response;
  };

  void accept() {
    acceptor_.async_accept([this](beast::error_code error, net::ip::tcp::socket socket) {
      if (error) return;
      serve(std::make_shared<Exchange>(std::move(socket), tls_));
      // Waits for the next connection as soon as this exchange has started, not when it has
      // finished.
      accept();
    });
  }

  void serve(std::shared_ptr<Exchange> exchange) {
    beast::get_lowest_layer(exchange->stream).expires_after(5s);
    exchange->stream.async_handshake(
        net::ssl::stream_base::server, [this, exchange](beast::error_code error) {
          if (error) return;
          http::async_read(exchange->stream, exchange->buffer, exchange->request,
                           [this, exchange](beast::error_code error, std::size_t) {
                             if (error) return;
                             exchange->response.result(200);
                             exchange->response.set(http::field::content_type, "application/json");
                             exchange->response.keep_alive(false);
                             exchange->response.body() = body_;
                             // Sets Content-Length from the body, so it must come after the body
                             // is assigned. The client finds the end of the answer by it.
                             exchange->response.prepare_payload();
                             http::async_write(exchange->stream, exchange->response,
                                               [exchange](beast::error_code, std::size_t) {
                                                 beast::get_lowest_layer(exchange->stream).close();
                                               });
                           });
        });
  }

  net::ip::tcp::acceptor acceptor_;
  net::ssl::context tls_;
  std::string body_;
};

TEST(AccountServiceClientOverHttps, TrustsTheServiceOnlyThroughAnAnchor) {
  const TestCertificate certificate;
  const std::string workspace = uuid_number(7);
  // Names the same workspace the check asks about, with the operator role, so the listing itself
  // gives no reason to refuse.
  const std::string listing = R"([{"organisation_id":")" + workspace +
                              R"(","organisation_name":"Grace Church","role":"operator"}])";
  const struct {
    const char* name;
    std::string anchors;
    OrganisationVerdict verdict;
  } cases[] = {
      {"the certificate as anchor", certificate.certificate_pem(), OrganisationVerdict::Allowed},
      {"the system's anchors only", "", OrganisationVerdict::Unavailable},
  };
  for (const auto& c : cases) {
    net::io_context io;
    HttpsAccountService service(io, certificate, listing);
    auto client = AccountServiceClient::create(io.get_executor(), service.url(), "key",
                                               kAccountServiceTimeout, c.anchors);
    ASSERT_TRUE(client.ok()) << c.name;
    // Stays empty if the check never calls back, and then equals neither expected verdict.
    std::optional<OrganisationVerdict> verdict;
    make_organisation_check(client.value())("a-token", workspace, [&](OrganisationVerdict given) {
      verdict = given;
      service.close();
    });
    // 20 s is only the upper bound: the callback closes the service, and the run returns once no
    // work is left.
    io.run_for(20s);
    EXPECT_EQ(verdict, c.verdict) << c.name;
  }
}

}  // namespace
}  // namespace koravent::relay
