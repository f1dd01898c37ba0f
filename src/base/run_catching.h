#pragma once

#include <utility>

namespace koravent {

// Runs `body`; when it throws, calls `on_failure` inside the catch block (so it may read
// std::current_exception()) and answers false. The boundary under every guarded handler.
template <class F, class OnFailure>
bool run_catching(F&& body, OnFailure&& on_failure) noexcept {
  try {
    std::forward<F>(body)();
    return true;
  } catch (...) {
    std::forward<OnFailure>(on_failure)();
    return false;
  }
}

}  // namespace koravent
