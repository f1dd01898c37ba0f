#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <memory>

namespace koravent::server {

// Accepts the connections of one server's listener and hands each over. A moment without
// descriptors or buffers only pauses it; any other accept error closes the listener for good,
// so clients are refused rather than left waiting in its queue.
class AcceptLoop : public std::enable_shared_from_this<AcceptLoop> {
 public:
  // Gets each accepted socket. When it throws, the failure is reported and accepting goes on.
  using OnConnection = std::function<void(boost::asio::ip::tcp::socket)>;

  // Starts accepting. The listener's executor must be a strand of `executor`, on which each
  // accepted socket gets a strand of its own.
  static std::shared_ptr<AcceptLoop> start(boost::asio::any_io_executor executor,
                                           boost::asio::ip::tcp::acceptor listener,
                                           OnConnection on_connection);

  // Stops accepting and closes the listener (the port is released). Safe to call from any
  // thread, more than once.
  void close();

  AcceptLoop(boost::asio::any_io_executor executor, boost::asio::ip::tcp::acceptor listener,
             OnConnection on_connection);

 private:
  void accept_next();
  void on_accept(boost::system::error_code error, boost::asio::ip::tcp::socket socket);
  void close_listener();

  boost::asio::any_io_executor executor_;
  boost::asio::ip::tcp::acceptor listener_;
  boost::asio::steady_timer retry_timer_;
  OnConnection on_connection_;
  bool closed_ = false;
};

}  // namespace koravent::server
