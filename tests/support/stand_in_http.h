// A stand-in HTTP peer on loopback: answers each request head with what the test's answer
// function gives, and records every head it reads.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace koravent::testing {

inline std::string http_answer(const std::string& status, const std::string& body,
                               const std::string& extra_headers = "") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

// A request as read: its head up to the blank line, and whatever bytes came after it.
struct SeenRequest {
  std::string head;
  std::string after_head;

  std::string request_line() const { return head.substr(0, head.find("\r\n")); }
};

class StandInHttp {
 public:
  // The answer for one request; empty: say nothing and hold the connection.
  using Answer = std::function<std::string(const SeenRequest&)>;

  StandInHttp(const boost::asio::ip::address& address, Answer answer)
      : answer_(std::move(answer)), acceptor_(io_, {address, 0}) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~StandInHttp() { stop(); }

  std::uint16_t port() const { return port_; }

  std::vector<SeenRequest> requests() {
    std::lock_guard hold(lock_);
    return requests_;
  }

  std::vector<std::string> request_lines() {
    std::vector<std::string> lines;
    for (const auto& request : requests()) lines.push_back(request.request_line());
    return lines;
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
        [this, connection](boost::system::error_code error, std::size_t head_bytes) {
          if (error) return;
          const SeenRequest request{connection->input.substr(0, head_bytes),
                                    connection->input.substr(head_bytes)};
          {
            std::lock_guard hold(lock_);
            requests_.push_back(request);
            held_.push_back(connection);
          }
          connection->output = answer_(request);
          if (connection->output.empty()) return;
          boost::asio::async_write(connection->socket, boost::asio::buffer(connection->output),
                                   [](boost::system::error_code, std::size_t) {});
        });
  }

  Answer answer_;
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{
      io_.get_executor()};
  boost::asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = acceptor_.local_endpoint().port();
  std::mutex lock_;
  std::vector<SeenRequest> requests_;
  // Connections stay open until the stand-in stops, so a stall stays a stall.
  std::vector<std::shared_ptr<Connection>> held_;
  std::thread thread_;
};

}  // namespace koravent::testing
