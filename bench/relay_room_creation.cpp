// The cost of creating a relay room as the relay fills: a creation looks only at its own
// account's rooms, so it stays flat from 1,000 rooms of other accounts to 100,000.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <string>

#include "aims.h"
#include "services/relay/relay_rooms.h"

namespace {

using namespace koravent;

const server::MonotonicInstant kNow{std::chrono::hours(1000)};

void BM_RelayRoomCreation(benchmark::State& state) {
  if (sodium_init() < 0) {
    state.SkipWithError("libsodium could not start");
    return;
  }
  const auto held = static_cast<std::size_t>(state.range(0));
  relay::RelayRooms rooms({.rooms_per_account = 32, .rooms = held + 1'000'000});
  // Rooms of other accounts, 30 each, operated and not: each still holds its places.
  for (std::size_t i = 0; i < held; ++i) {
    auto made = rooms.create("filler-" + std::to_string(i / 30), "collaboration", kNow);
    if (auto* room = std::get_if<std::shared_ptr<relay::RelayRoom>>(&made); room && i % 2 == 0) {
      (*room)->admit("media", kNow);
    }
  }
  std::size_t creator = 0;
  for (auto _ : state) {
    // A new account each time, so its own limits never refuse.
    auto made = rooms.create("creator-" + std::to_string(creator++), "collaboration", kNow);
    if (!std::holds_alternative<std::shared_ptr<relay::RelayRoom>>(made)) {
      state.SkipWithError("a room was refused");
      return;
    }
  }
  state.counters["rooms"] = static_cast<double>(rooms.size());
}
BENCHMARK(BM_RelayRoomCreation)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(2'000)
    ->Unit(benchmark::kMicrosecond);
[[maybe_unused]] const bool kCreationAim = bench::set_aim(
    "BM_RelayRoomCreation", {"flat: each row within 2x of the 1,000-room row, under 50 us"});

}  // namespace
