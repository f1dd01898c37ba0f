#include "app/native_panic.h"

#include <unistd.h>

#include <atomic>

#include "app/lifecycle.h"
#include "server/failure_hook.h"

namespace koravent::app {

namespace {

std::atomic<bool> hook_installed{false};

[[noreturn]] void on_terminate() noexcept {
  report_native_panic(panic_detail(std::current_exception()));
  // _exit: static destructors could block or fail again while the process is broken.
  ::_exit(kPanicExitCode);
}

}  // namespace

std::string panic_detail(std::exception_ptr failure) noexcept {
  try {
    if (!failure) return std::string(kNativePanicDetail);
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      return error.what();
    } catch (const std::string& text) {
      return text;
    } catch (const char* text) {
      if (text != nullptr) return text;
    } catch (...) {
    }
    return std::string(kNativePanicDetail);
  } catch (...) {
    // Out of memory while copying the text: a panic report without its detail beats none.
    return {};
  }
}

void report_native_panic(std::string_view detail) noexcept {
  if (!hook_installed.load()) return;
  try {
    process_lifecycle().write_crash_report(kNativePanicSummary, detail);
  } catch (...) {
    // A report that cannot be written is lost; the failure path must not fail again.
  }
}

void report_current_exception() noexcept {
  report_native_panic(panic_detail(std::current_exception()));
}

void install_panic_hook() {
  hook_installed.store(true);
  // The room server's handlers report what escapes them as any other native failure.
  server::set_failure_hook(&report_current_exception);
  std::set_terminate(on_terminate);
}

bool panic_hook_installed() noexcept {
  return hook_installed.load();
}

}  // namespace koravent::app
