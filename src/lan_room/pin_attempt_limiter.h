#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

#include "base/poisonable_mutex.h"
#include "lan_room/shared_room.h"

namespace koravent::lan_room {

// Slows down PIN guessing: after 10 refused socket joins from one source address within
// 60 seconds, that address is refused outright for the next 60 seconds. Other addresses are
// not affected.
class PinAttemptLimiter {
 public:
  static constexpr std::size_t kFailuresAllowed = 10;
  static constexpr std::chrono::seconds kWindow{60};
  static constexpr std::chrono::seconds kBlockFor{60};

  // Whether joins from this address are refused now. An unusable lock refuses.
  bool blocked(std::uint32_t address, MonotonicInstant now);
  void record_failure(std::uint32_t address, MonotonicInstant now);

 private:
  struct Attempts {
    std::deque<MonotonicInstant> failures;
    std::optional<MonotonicInstant> blocked_until;
  };
  using Table = std::unordered_map<std::uint32_t, Attempts>;
  static void forget_stale(Table& table, MonotonicInstant now);
  PoisonableMutex<Table> table_;
};

}  // namespace koravent::lan_room
