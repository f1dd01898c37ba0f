// What a relay room keeps of viewers that come and go: each opens the public link, beats once
// with a new device id and leaves. The heap the room holds stops growing once its bound of ids
// is reached, however many viewers follow.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sodium.h>

#include <string>

#include "aims.h"
#include "lan_room/manual_clocks.h"
#include "lan_room/room_envelopes.h"
#include "services/relay/relay_frame_handler.h"
#include "services/relay/relay_rooms.h"

namespace {

using namespace koravent;
using lan_room::testing::envelope;
using lan_room::testing::heartbeat_payload;
using lan_room::testing::ManualClocks;
using lan_room::testing::text_of;
using lan_room::testing::uuid_number;

std::size_t heap_in_use() {
  return mallinfo2().uordblks;
}

// One viewer's visit: a socket, one heartbeat with its own id, the end of the socket.
void visit(const std::shared_ptr<relay::RelayRoom>& room, const ManualClocks& clocks,
           std::uint64_t device) {
  const auto now = clocks.clocks().monotonic();
  const auto socket = room->admit("observer", now);
  if (!socket) return;
  relay::RelaySocketHandler handler(room, *socket, "observer", clocks.clocks());
  room::RoomConnection connection;
  connection.role_token = room->credentials().observer_token;
  connection.role = "observer";
  const auto text =
      text_of(envelope(room->id(), uuid_number(device), clocks.wall_ms(), heartbeat_payload()));
  handler.handle_text_frame(connection, std::make_shared<const std::string>(text));
  handler.end_connection(connection);
}

void BM_RelayViewerChurn(benchmark::State& state) {
  if (sodium_init() < 0) {
    state.SkipWithError("libsodium could not start");
    return;
  }
  const auto cycles = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    ManualClocks clocks;
    relay::RelayRooms rooms;
    auto made = rooms.create("account-1", "internet-display", clocks.clocks().monotonic());
    const auto room = std::get<std::shared_ptr<relay::RelayRoom>>(made);
    // The first 10,000 fill what the room keeps; the heap is measured over the rest.
    constexpr std::uint64_t kWarm = 10'000;
    std::uint64_t device = 0;
    for (; device < kWarm; ++device) visit(room, clocks, device);
    const auto before = heap_in_use();
    for (; device < kWarm + cycles; ++device) visit(room, clocks, device);
    const auto after = heap_in_use();
    state.counters["heap_bytes_per_cycle"] =
        (static_cast<double>(after) - static_cast<double>(before)) / static_cast<double>(cycles);
    state.counters["device_ids_kept"] = static_cast<double>(room->device_bindings().size());
  }
}
BENCHMARK(BM_RelayViewerChurn)->Arg(20'000)->Iterations(1)->Unit(benchmark::kMillisecond);
[[maybe_unused]] const bool kChurnAim =
    bench::set_aim("BM_RelayViewerChurn", {"heap_bytes_per_cycle near 0, device_ids_kept 4096"});

}  // namespace
