#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "base/run_catching.h"

namespace koravent::app {

inline constexpr std::string_view kNativePanicSummary =
    "Koravent encountered a native application error.";
inline constexpr std::string_view kNativePanicDetail = "Native application panic";
inline constexpr int kPanicExitCode = 101;

// The text a failure carries: what() of a std::exception, a thrown std::string or C string as
// it is, else "Native application panic".
std::string panic_detail(std::exception_ptr failure) noexcept;

// Writes the native-error crash report through the process lifecycle; does nothing until the
// panic hook is installed. Callable from any thread.
void report_native_panic(std::string_view detail) noexcept;

// Reports the exception being handled; for use inside a catch block.
void report_current_exception() noexcept;

// Turns reporting on and makes std::terminate write the report for the failure that ended the
// process (or "Native application panic") and exit with code 101. Install once the data folder
// is known; the room code reports through it as well.
void install_panic_hook();
bool panic_hook_installed() noexcept;

// The boundary of every command body, task body and thread entry: runs `body`; when it throws,
// reports the failure and answers false, and the process goes on.
template <class F>
bool run_guarded(F&& body) noexcept {
  return run_catching(std::forward<F>(body), report_current_exception);
}

}  // namespace koravent::app
