#pragma once

#include <utility>

#include "base/run_catching.h"

namespace koravent::server {

// Told about a failure that escaped a server's handler; called inside the catch block, so it may
// read std::current_exception(). The desktop writes its crash report, the relay logs.
using FailureHook = void (*)() noexcept;

// Installs the process's hook (nothing is told until one is installed). Callable from any
// thread.
void set_failure_hook(FailureHook hook) noexcept;

// Calls the installed hook, if any; for use inside a catch block.
void report_failure() noexcept;

// The boundary of every handler of the server code: runs `body`; when it throws, tells the hook
// and answers false, and the server goes on.
template <class F>
bool run_guarded(F&& body) noexcept {
  return run_catching(std::forward<F>(body), report_failure);
}

}  // namespace koravent::server
