#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace koravent {

// Wall-clock source, injected wherever a result depends on the time so tests are exact.
using SystemClock = std::function<std::chrono::system_clock::time_point()>;

inline SystemClock real_system_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

// Whole milliseconds since the Unix epoch, rounded down; a time before 1970 gives 0.
inline std::uint64_t epoch_millis(std::chrono::system_clock::time_point t) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// Nanoseconds since the Unix epoch; 0 before 1970.
inline unsigned __int128 epoch_nanos(std::chrono::system_clock::time_point t) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return ns < 0 ? 0 : static_cast<unsigned __int128>(ns);
}

}  // namespace koravent
