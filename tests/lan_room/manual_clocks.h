#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "lan_room/shared_room.h"

namespace koravent::lan_room::testing {

// Both room clocks under the test's hand: they stand still until advanced.
class ManualClocks {
 public:
  static constexpr std::int64_t kStartWallMs = 1'760'000'000'000;

  Clocks clocks() const {
    Clocks clocks;
    clocks.monotonic = [state = state_] {
      if (state->broken) throw std::runtime_error("monotonic clock broken");
      return MonotonicInstant(std::chrono::nanoseconds(state->monotonic_ns.load()));
    };
    clocks.wall = [state = state_] {
      if (state->broken) throw std::runtime_error("wall clock broken");
      return std::chrono::system_clock::time_point(
          std::chrono::milliseconds(state->wall_ms.load()));
    };
    return clocks;
  }

  // Moves both clocks on.
  void advance(std::chrono::nanoseconds by) {
    state_->monotonic_ns += by.count();
    state_->wall_ms += std::chrono::duration_cast<std::chrono::milliseconds>(by).count();
  }
  void set_wall_ms(std::int64_t ms) { state_->wall_ms = ms; }
  // While broken, reading either clock throws: a handler that fails half-way.
  void set_broken(bool broken) { state_->broken = broken; }
  std::int64_t wall_ms() const { return state_->wall_ms.load(); }

 private:
  struct State {
    std::atomic<std::int64_t> monotonic_ns{1'000'000'000'000};
    std::atomic<std::int64_t> wall_ms{kStartWallMs};
    std::atomic<bool> broken{false};
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace koravent::lan_room::testing
