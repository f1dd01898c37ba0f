#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace koravent {

// Where a request goes, which decides how it may travel.
enum class HttpReach {
  // A peer on the operator's own network: http only, never through a proxy (an environment
  // proxy must not see LAN traffic).
  OwnNetwork,
  // A service on the internet: https verified against the system's certificate store (http is
  // the caller's choice, for loopback), through the proxy the environment names.
  Internet,
};

enum class HttpMethod { Get, Post };

// One request. Redirects are never followed: a 3xx is answered as it came.
struct HttpRequest {
  std::string url;
  // On the whole request: connecting, sending and reading the answer.
  std::chrono::milliseconds timeout{4000};
  // A longer body is not kept.
  std::size_t max_body_bytes = 4 * 1024 * 1024;
  HttpMethod method = HttpMethod::Get;
  // Sent in this order after the client's own; a POST carries an empty body. Values must hold
  // no line break: the caller checks them.
  std::vector<std::pair<std::string, std::string>> headers;
  HttpReach reach = HttpReach::OwnNetwork;
};

struct HttpAnswer {
  enum class Outcome {
    // The client could not be built.
    Unprepared,
    // No status line arrived: refused, unreachable, silent.
    Unreached,
    // A status line arrived; `body` holds the whole body only when it was read to its end.
    Answered,
  };
  Outcome outcome = Outcome::Unreached;
  unsigned status = 0;
  std::optional<std::string> body;
};

// A blocking request on the calling thread, on one easy handle of its own. `stopping` aborts a
// transfer under way when it turns true.
HttpAnswer http_request(const HttpRequest& request, const std::atomic<bool>* stopping = nullptr);

// A few threads of their own for outbound HTTP, so a silent peer never holds a runtime thread.
class OutboundHttp {
 public:
  explicit OutboundHttp(unsigned threads);
  ~OutboundHttp();
  OutboundHttp(const OutboundHttp&) = delete;
  OutboundHttp& operator=(const OutboundHttp&) = delete;

  // Runs the request on one of the service's threads, then `answer` on `reply_on` (the runtime).
  void send(HttpRequest request, boost::asio::any_io_executor reply_on,
            std::function<void(HttpAnswer)> answer);

  // Runs a job of the caller's own (a streaming download, say) on one of the service's threads;
  // the job watches `stopping` to end early at shutdown. Nothing it throws escapes.
  void run(std::function<void(const std::atomic<bool>& stopping)> job);

  // Aborts the transfers under way and joins the threads. Idempotent.
  void stop();

 private:
  std::atomic<bool> stopping_{false};
  boost::asio::thread_pool pool_;
};

// Enough that a launch, an item and an end macro never wait for each other, nor for a relay.
constexpr unsigned kOutboundHttpThreads = 4;

}  // namespace koravent
