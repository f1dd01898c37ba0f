#pragma once

#include <chrono>
#include <thread>

namespace koravent::testing {

// Waits (bounded) until the condition holds; for effects that happen on a server's threads.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds wait = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace koravent::testing
