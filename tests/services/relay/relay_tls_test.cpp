/*
 * Tests TLS at two levels: which certificate and key files make a server context, and how a room
 * socket session behaves over a real loopback connection. For the second, a small server takes a
 * connection through accept, handshake and upgrade request, then hands its stream to a session
 * that shares one feed, frame handler and connection registry with the others. The server runs on
 * its own thread while the test thread plays the client, so the two meet through sockets, the
 * locked queue, the registry and an atomic counter.
 */
#include "server/tls_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream_base.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/http/read.hpp>
#include <thread>

#include "app/test_support.h"
#include "lan_room/room_envelopes.h"
#include "lan_room/test_socket.h"
#include "room/room_socket_session.h"
#include "services/test_certificate.h"

namespace koravent::relay {
namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
using lan_room::testing::TlsTestSocket;
using services::testing::TestCertificate;

// --- the relay's TLS context ---------------------------------------------------------------

TEST(RelayTlsContext, LoadsAMatchingPairAndRefusesEverythingElse) {
  const TestCertificate certificate;
  const TestCertificate other;
  const app::testing::TempFolder folder;
  const auto garbage = folder.path() / "garbage.pem";
  app::testing::write_text(garbage, "-----BEGIN NOTHING-----\nnot base64 at all\n");
  const auto missing = (folder.path() / "missing.pem").string();

  struct Row {
    const char* name;
    server::TlsFiles files;
    std::string refusal;  // part of the failure's text; empty when the files load
  };
  const auto chain = certificate.certificate_path().string();
  const auto key = certificate.key_path().string();
  // Each refused row has a single cause. In the second row both files are valid alone and only the
  // pairing fails; in the later ones one slot is wrong and the other holds a good file. The
  // missing path is never written, so it fails on reading, while the garbage file can be read and
  // fails on its content.
  const std::vector<Row> rows = {
      {"matching pair", {chain, key}, ""},
      {"another certificate's key",
       {chain, other.key_path().string()},
       "does not belong to the certificate"},
      {"missing certificate", {missing, key}, "cannot be read"},
      {"missing key", {chain, missing}, "cannot be read"},
      {"garbage certificate", {garbage.string(), key}, "holds no PEM certificate chain"},
      {"garbage key", {chain, garbage.string()}, "holds no PEM private key"},
      {"key given as certificate", {key, key}, "holds no PEM certificate chain"},
      {"certificate given as key", {chain, chain}, "holds no PEM private key"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto context = server::make_tls_server_context(row.files);
    // An empty refusal marks the row that must load. It has to leave the loop here, because the
    // checks below expect a failure and read its error text.
    if (row.refusal.empty()) {
      EXPECT_TRUE(context.ok()) << context.error();
      continue;
    }
    ASSERT_FALSE(context.ok());
    EXPECT_NE(context.error().find(row.refusal), std::string::npos) << context.error();
  }
}

// --- a room socket over TLS ----------------------------------------------------------------

// Every text frame goes back to every socket of the room, the sender's too.
class EchoHandler : public room::RoomFrameHandler {
 public:
  explicit EchoHandler(std::shared_ptr<room::RoomBroadcast> broadcast)
      : broadcast_(std::move(broadcast)) {}

  room::FrameOutcome handle_text_frame(room::RoomConnection&, const room::RoomText& text) override {
    broadcast_->send(text, server::MonotonicInstant{});
    return room::FrameOutcome::Accepted;
  }
  void end_connection(room::RoomConnection&) override { ++ended; }

  // Atomic because the test thread reads it while the server's thread may still be running
  // handlers.
  std::atomic<int> ended{0};

 private:
  std::shared_ptr<room::RoomBroadcast> broadcast_;
};

// A room's server on 127.0.0.1 in its smallest form: each connection does the TLS handshake,
// reads its upgrade request and becomes a TLS room socket session. Runs on its own thread.
class TlsRoomServer {
 public:
  // Port 0 lets the system choose a free port, which port() reads back. The feed, the handler and
  // the first accept are set up before the thread starts, so no handler can see them half built.
  explicit TlsRoomServer(net::ssl::context& tls)
      : tls_(tls), acceptor_(context_, {net::ip::make_address_v4("127.0.0.1"), 0}) {
    feed_.pending_queue = std::make_shared<PoisonableMutex<std::deque<room::RoomText>>>();
    feed_.room_broadcast = std::make_shared<room::RoomBroadcast>();
    handler_ = std::make_shared<EchoHandler>(feed_.room_broadcast);
    accept_next();
    thread_ = std::thread([this] { context_.run(); });
  }
  ~TlsRoomServer() {
    // The close is posted because the acceptor belongs to the server's thread, which may be using
    // it at this moment.
    net::post(context_, [this] { acceptor_.close(); });
    connections_->shut_down_all();
    work_.reset();
    // stop() makes run() return without waiting for open connections to finish. The join must
    // follow before any member is destroyed, since the handlers capture this.
    context_.stop();
    thread_.join();
  }

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  room::RoomFeed& feed() { return feed_; }
  EchoHandler& handler() { return *handler_; }
  server::ConnectionRegistry& connections() { return *connections_; }

 private:
  using Stream = beast::ssl_stream<beast::tcp_stream>;

  // What a connection needs before it has a session. The pending handler's shared pointer is its
  // only owner, so a failed handshake or read frees it and closes the socket.
  struct Opening {
    Stream stream;
    beast::flat_buffer buffer;
    room::RoomRequest request;
  };

  void accept_next() {
    acceptor_.async_accept(net::make_strand(context_), [this](beast::error_code error,
                                                              net::ip::tcp::socket socket) {
      // An error, such as the abort when the acceptor closes, ends the accept loop, as no further
      // accept is queued.
      if (error) return;
      auto opening = std::make_shared<Opening>(Opening{Stream(std::move(socket), tls_), {}, {}});
      // One deadline for the handshake and the upgrade read together: it is not renewed in
      // between, so a handshake of 4 s leaves 1 s for the request.
      beast::get_lowest_layer(opening->stream).expires_after(std::chrono::seconds(5));
      opening->stream.async_handshake(net::ssl::stream_base::server,
                                      [this, opening](beast::error_code handshake) {
                                        if (!handshake) read_upgrade(opening);
                                      });
      // The next accept does not wait for this handshake, so a slow client holds up nobody else.
      accept_next();
    });
  }

  void read_upgrade(const std::shared_ptr<Opening>& opening) {
    beast::http::async_read(opening->stream, opening->buffer, opening->request,
                            [this, opening](beast::error_code error, std::size_t) {
                              if (error) return;
                              // The token and role are fixed whatever path the client asked for.
                              // Only the stream moves into the session; the request stays in the
                              // opening, which this handler keeps alive during accept().
                              auto session = std::make_shared<room::TlsRoomSocketSession>(
                                  std::move(opening->stream), handler_, feed_,
                                  room::SocketUpgrade{"token", "observer"}, connections_);
                              if (connections_->admit(session, net::ip::address_v4::loopback())) {
                                session->accept(opening->request);
                              }
                            });
  }

  net::io_context context_;
  // Keeps run() going even when no accept or connection is pending.
  net::executor_work_guard<net::io_context::executor_type> work_{context_.get_executor()};
  net::ssl::context& tls_;
  net::ip::tcp::acceptor acceptor_;
  room::RoomFeed feed_;
  std::shared_ptr<EchoHandler> handler_;
  std::shared_ptr<server::ConnectionRegistry> connections_ =
      std::make_shared<server::ConnectionRegistry>();
  std::thread thread_;
};

class RelayTlsSocket : public ::testing::Test {
 protected:
  RelayTlsSocket()
      : server_context_(server::make_tls_server_context({certificate_.certificate_path().string(),
                                                         certificate_.key_path().string()})
                            .value()),
        server_(server_context_) {}

  std::string frame(const std::string& device) const {
    return lan_room::testing::text_of(
        lan_room::testing::envelope("00000000-0000-4000-8000-000000000001", device, 1'000,
                                    lan_room::testing::heartbeat_payload()));
  }

  // The order of these three matters: the context is built from the certificate's files and the
  // server keeps a reference to the context. Destruction runs in reverse, so the server's thread
  // is joined before the context goes.
  TestCertificate certificate_;
  net::ssl::context server_context_;
  TlsRoomServer server_;
};

TEST_F(RelayTlsSocket, ATrustingClientReplaysTheQueueAndGetsItsFrameBack) {
  const auto queued = std::make_shared<const std::string>(frame("queued-device"));
  // Queued before the client connects, so the text can only arrive as a replay.
  server_.feed().pending_queue->lock()->push_back(queued);

  auto trusting = certificate_.client_context();
  TlsTestSocket socket(trusting);
  ASSERT_EQ(socket.open(server_.port(), "/ws/token"), 101);
  EXPECT_EQ(socket.receive(), *queued) << "the pending queue comes first";

  const auto sent = frame("device-1");
  ASSERT_TRUE(socket.send(sent));
  EXPECT_EQ(socket.receive(), sent);
  EXPECT_FALSE(socket.closed_within(std::chrono::milliseconds(0)));
}

TEST_F(RelayTlsSocket, AClientWithoutTheCertificateAsAnchorFailsTheHandshake) {
  auto untrusting = services::testing::untrusting_client_context();
  TlsTestSocket stranger(untrusting);
  EXPECT_EQ(stranger.open(server_.port(), "/ws/token"), 0);

  // A certificate of another server as the only anchor is no better.
  const TestCertificate other;
  auto wrong_anchor = other.client_context();
  TlsTestSocket misled(wrong_anchor);
  EXPECT_EQ(misled.open(server_.port(), "/ws/token"), 0);
  // A connection is registered only after its handshake and upgrade request succeed, so neither
  // refused client left an entry.
  EXPECT_EQ(server_.connections().size(), 0u);
}

TEST_F(RelayTlsSocket, TheRoomsStopClosesTheSocketAndEndsItsConnection) {
  auto trusting = certificate_.client_context();
  TlsTestSocket socket(trusting);
  ASSERT_EQ(socket.open(server_.port(), "/ws/token"), 101);
  ASSERT_TRUE(socket.send(frame("device-1")));
  // The echo shows that the session was already passing frames to the handler when the stop comes.
  ASSERT_TRUE(socket.receive().has_value());

  server_.connections().shut_down_all();
  EXPECT_TRUE(socket.closed_within());
  EXPECT_FALSE(socket.got_close_frame()) << "the room never tells a device why";
  EXPECT_EQ(server_.handler().ended.load(), 1);
}

}  // namespace
}  // namespace koravent::relay
