#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace koravent {

// One GET to a peer on the operator's own network.
struct HttpGet {
  std::string url;
  // On the whole request: connecting, sending and reading the answer.
  std::chrono::milliseconds timeout{4000};
  // A longer body is not kept.
  std::size_t max_body_bytes = 4 * 1024 * 1024;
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

// A blocking GET on the calling thread: one easy handle, http only, no redirect followed and no
// proxy (an environment proxy must not see LAN traffic, nor a redirect lead it elsewhere).
// `stopping` aborts a transfer under way when it turns true.
HttpAnswer http_get(const HttpGet& request, const std::atomic<bool>* stopping = nullptr);

// A few threads of their own for outbound HTTP, so a silent peer never holds a runtime thread.
class OutboundHttp {
 public:
  explicit OutboundHttp(unsigned threads);
  ~OutboundHttp();
  OutboundHttp(const OutboundHttp&) = delete;
  OutboundHttp& operator=(const OutboundHttp&) = delete;

  // Runs the GET on one of the service's threads, then `answer` on `reply_on` (the runtime).
  void get(HttpGet request, boost::asio::any_io_executor reply_on,
           std::function<void(HttpAnswer)> answer);

  // Aborts the transfers under way and joins the threads. Idempotent.
  void stop();

 private:
  std::atomic<bool> stopping_{false};
  boost::asio::thread_pool pool_;
};

// Enough that a launch, an item and an end macro never wait for each other.
constexpr unsigned kOutboundHttpThreads = 4;

}  // namespace koravent
