// A stand-in ProPresenter on loopback: the two API paths it offers, and a few misbehaving
// answers chosen by the macro id. Records the request line of every request it reads.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace koravent::propresenter::testing {

// Macro entries shaped as ProPresenter's API writes them.
inline const std::string kMacrosBody =
    R"([{"id":{"uuid":"A1","name":"Walk in","index":0},"color":{}},)"
    R"({"id":{"uuid":"B2","name":"Close","index":1},"color":{}}])";

inline std::string http_answer(const std::string& status, const std::string& body,
                               const std::string& extra_headers = "") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

// The answer for one request line; empty: say nothing and hold the connection.
inline std::string stand_in_answer(const std::string& line) {
  const auto target = [&] {
    const auto first = line.find(' ');
    const auto last = line.rfind(' ');
    return line.substr(first + 1, last - first - 1);
  }();
  if (target == "/v1/macros") return http_answer("200 OK", kMacrosBody);
  if (target == "/v1/macro/missing/trigger") return http_answer("404 Not Found", R"({"error":1})");
  if (target == "/v1/macro/empty/trigger") return http_answer("200 OK", "");
  if (target == "/v1/macro/text/trigger") return http_answer("200 OK", "triggered");
  if (target == "/v1/macro/moved/trigger") {
    return http_answer("302 Found", "", "Location: /v1/macros\r\n");
  }
  if (target == "/v1/macro/silent/trigger") return "";
  if (target == "/v1/macro/stall/trigger") {
    // The status line and half the body, then nothing.
    return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"half\":";
  }
  if (target == "/v1/macro/big/trigger") {
    return http_answer("200 OK", "\"" + std::string(5 * 1024 * 1024, 'x') + "\"");
  }
  return "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
}

class StandInProPresenter {
 public:
  explicit StandInProPresenter(const boost::asio::ip::address& address)
      : acceptor_(io_, {address, 0}) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~StandInProPresenter() { stop(); }

  std::uint16_t port() const { return port_; }

  std::vector<std::string> request_lines() {
    std::lock_guard hold(lock_);
    return lines_;
  }

  // Closes the listener and every held connection: the port refuses from now on.
  void stop() {
    if (!thread_.joinable()) return;
    work_.reset();
    io_.stop();
    thread_.join();
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    for (const auto& connection : held_) connection->socket.close(ignored);
  }

 private:
  struct Connection {
    explicit Connection(boost::asio::io_context& io) : socket(io) {}
    boost::asio::ip::tcp::socket socket;
    std::string input;
    std::string output;
  };

  void accept() {
    auto connection = std::make_shared<Connection>(io_);
    acceptor_.async_accept(connection->socket, [this, connection](boost::system::error_code error) {
      if (error) return;
      read(connection);
      accept();
    });
  }

  void read(const std::shared_ptr<Connection>& connection) {
    boost::asio::async_read_until(
        connection->socket, boost::asio::dynamic_buffer(connection->input), "\r\n\r\n",
        [this, connection](boost::system::error_code error, std::size_t) {
          if (error) return;
          const auto line = connection->input.substr(0, connection->input.find("\r\n"));
          {
            std::lock_guard hold(lock_);
            lines_.push_back(line);
            held_.push_back(connection);
          }
          connection->output = stand_in_answer(line);
          if (connection->output.empty()) return;
          boost::asio::async_write(connection->socket, boost::asio::buffer(connection->output),
                                   [](boost::system::error_code, std::size_t) {});
        });
  }

  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{
      io_.get_executor()};
  boost::asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = acceptor_.local_endpoint().port();
  std::mutex lock_;
  std::vector<std::string> lines_;
  // Connections stay open until the stand-in stops, so a stall stays a stall.
  std::vector<std::shared_ptr<Connection>> held_;
  std::thread thread_;
};

}  // namespace koravent::propresenter::testing
