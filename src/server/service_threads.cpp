/*
 * Runs one I/O context on several threads and ends them in two stages: a timed wait for run() to
 * return by itself, then a forced stop. Each thread counts itself done under the mutex, and
 * finish() compares that count with the number started.
 */
#include "server/service_threads.h"

namespace koravent::server {

void ServiceThreads::start(boost::asio::io_context& context, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    threads_.emplace_back([this, &context] {
      // Every handler guards itself; a failure here would end the process anyway.
      context.run();
      std::lock_guard lock(mutex_);
      ++threads_done_;
      thread_done_.notify_all();
    });
  }
}

void ServiceThreads::finish(boost::asio::io_context& context, std::chrono::milliseconds grace) {
  {
    std::unique_lock lock(mutex_);
    thread_done_.wait_for(lock, grace, [this] { return threads_done_ == threads_.size(); });
  }
  context.stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

// Joins without stopping the context, so it blocks until run() returns; after finish() nothing is
// left to join.
ServiceThreads::~ServiceThreads() {
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace koravent::server
