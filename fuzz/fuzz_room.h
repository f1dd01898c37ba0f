#pragma once

#include <atomic>
#include <chrono>

#include "lan_room/room_server_state.h"

namespace koravent::lan_room::fuzzing {

// The fixed room every input is played against; the seeds of the corpus use its ids.
inline constexpr const char* kSessionId = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kMediaToken = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
inline constexpr const char* kProtocolToken = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
inline constexpr const char* kPastorToken = "cccccccccccccccccccccccccccccccc";
inline constexpr const char* kObserverToken = "dddddddddddddddddddddddddddddddd";
inline constexpr const char* kPin = "004217";
inline constexpr long long kWallMs = 1'760'000'000'000;

// The monotonic clock moves 11 s per input, so no input is refused by the rate limit of the
// ones before it, and the join window passes now and then.
inline std::atomic<long long> fuzz_seconds{0};

inline RoomServerState fuzz_room() {
  Clocks clocks;
  clocks.monotonic = [] { return MonotonicInstant(std::chrono::seconds(fuzz_seconds.load())); };
  clocks.wall = [] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(kWallMs));
  };
  return make_room_server_state(
      {kSessionId, kPin, kMediaToken, kProtocolToken, kPastorToken, kObserverToken}, clocks);
}

}  // namespace koravent::lan_room::fuzzing
