#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace koravent::server {

// The threads that run a service's I/O context, and their orderly end.
class ServiceThreads {
 public:
  ServiceThreads() = default;
  ServiceThreads(const ServiceThreads&) = delete;
  ServiceThreads& operator=(const ServiceThreads&) = delete;
  ~ServiceThreads();

  void start(boost::asio::io_context& context, std::size_t count);
  // Once the context's work guard is gone: lets the closing connections finish for up to
  // `grace`, then stops the context (whatever still runs, such as a client that never reads,
  // is cut off) and joins the threads.
  void finish(boost::asio::io_context& context, std::chrono::milliseconds grace);

 private:
  std::vector<std::thread> threads_;
  // Threads whose run() has returned, so finish() waits for them without polling.
  std::mutex mutex_;
  std::condition_variable thread_done_;
  std::size_t threads_done_ = 0;  // guarded by mutex_
};

}  // namespace koravent::server
