#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/error.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include "server/http_connection_base.h"

namespace koravent::server {

// A body's length told in conflicting ways: two different lengths, or a length and chunks.
inline bool is_conflicting_framing(boost::beast::error_code error) {
  namespace http = boost::beast::http;
  return error == http::error::bad_content_length ||
         error == http::error::multiple_content_length ||
         error == http::error::bad_transfer_encoding;
}

// What a server's HTTP connection (the LAN room's, the relay's, the account service's) adds to
// BasicHttpConnection: what every connection of the server works with (`Context`), the peer it
// came from, itself as `Derived` for the work that holds it, and the end of a request read past
// a limit. A body past `BodyLimit` (and a header past 8 KiB, where the server answers that too)
// is told why with the server's own refusal, and the connection closes: the rest is not read. So
// is a request whose body's length is told in conflicting ways (two lengths, or a length and
// chunks), where the server answers that. Any other failure to read a request (malformed, timed
// out, or simply closed by the client) closes the connection. A whole request goes to serve().
template <class Stream, class Derived, class Context, std::size_t BodyLimit>
class BasicServiceConnection : public BasicHttpConnection<Stream> {
 public:
  // A connection from `peer`; the stream's executor must be a strand.
  BasicServiceConnection(Stream stream, std::shared_ptr<const Context> context,
                         std::shared_ptr<ConnectionRegistry> connections,
                         std::chrono::milliseconds first_byte_deadline,
                         boost::asio::ip::address peer)
      : BasicHttpConnection<Stream>(std::move(stream), std::move(connections), first_byte_deadline,
                                    BodyLimit),
        context_(std::move(context)),
        peer_(peer) {}

 protected:
  // The service's answer to a request read past `limit` (http::error::body_limit, when the
  // parser holds the whole header, or header_limit), or framed in conflicting ways (one of
  // is_conflicting_framing's errors; the parser holds the request line); none: the connection
  // just closes.
  virtual std::optional<HttpResponse> refusal_past(boost::beast::error_code limit) = 0;
  // A request was read whole; parser() holds it.
  virtual void serve() = 0;

  std::shared_ptr<Derived> self() {
    return std::static_pointer_cast<Derived>(this->shared_from_this());
  }
  const std::shared_ptr<const Context>& context() const { return context_; }
  const boost::asio::ip::address& peer() const { return peer_; }

 private:
  void on_request(boost::beast::error_code error) final {
    namespace http = boost::beast::http;
    if (error == http::error::body_limit || error == http::error::header_limit ||
        is_conflicting_framing(error)) {
      if (auto refusal = refusal_past(error)) {
        refusal->keep_alive(false);
        this->respond(std::move(*refusal));
        return;
      }
    }
    if (error) {
      this->close();
      return;
    }
    serve();
  }

  std::shared_ptr<const Context> context_;
  boost::asio::ip::address peer_;
};

}  // namespace koravent::server
