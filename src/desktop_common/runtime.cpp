#include "desktop_common/runtime.h"

#include <algorithm>

namespace koravent {

Runtime::Runtime(unsigned threads, PanicReporter report_panic)
    : work_(boost::asio::make_work_guard(context_)), report_panic_(std::move(report_panic)) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run_thread(); });
}

Runtime::~Runtime() {
  stop();
}

void Runtime::run_thread() {
  // A handler that throws must not take the whole runtime down: report it and keep serving.
  for (;;) {
    try {
      context_.run();
      return;
    } catch (...) {
      try {
        if (report_panic_) report_panic_(std::current_exception());
      } catch (...) {
      }
    }
  }
}

void Runtime::stop() {
  work_.reset();
  context_.stop();
  for (auto& thread : threads_) {
    if (!thread.joinable()) continue;
    // A stop from inside the runtime cannot join its own thread.
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
  threads_.clear();
}

unsigned default_runtime_threads() {
  return std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
}

}  // namespace koravent
