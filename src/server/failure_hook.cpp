/*
 * Keeps the process's one failure hook in an atomic pointer.
 */
#include "server/failure_hook.h"

#include <atomic>

namespace koravent::server {
namespace {

std::atomic<FailureHook> installed_hook{nullptr};

}  // namespace

void set_failure_hook(FailureHook hook) noexcept {
  installed_hook.store(hook);
}

void report_failure() noexcept {
  // Read once, so the pointer tested is the pointer called.
  if (const auto hook = installed_hook.load()) hook();
}

}  // namespace koravent::server
