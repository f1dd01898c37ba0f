#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace koravent {

// The asynchronous runtime: one io_context run by a small pool of threads. Task commands, the
// room server and HTTP client calls run here.
class Runtime {
 public:
  using PanicReporter = std::function<void(std::exception_ptr)>;

  Runtime(unsigned threads, PanicReporter report_panic);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::any_io_executor executor() { return context_.get_executor(); }
  boost::asio::io_context& context() { return context_; }

  // Stops accepting work, lets the threads finish and joins them. Idempotent.
  void stop();

 private:
  void run_thread();

  boost::asio::io_context context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  PanicReporter report_panic_;
  std::vector<std::thread> threads_;
};

// Two to four threads, following the machine's cores.
unsigned default_runtime_threads();

}  // namespace koravent
