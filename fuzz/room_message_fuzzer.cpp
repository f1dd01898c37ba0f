// Plays one socket text frame against a room, each on a connection of its own that then ends:
// size and rate limits, JSON, validation, device binding, revocation, the replay guard, the
// device table, the pending queue and the broadcast.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_room.h"
#include "lan_room/room_frame_handler.h"
#include "lan_room/shared_room.h"

using namespace koravent::lan_room;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static RoomServerState room = fuzzing::fuzz_room();
  static auto listener = room.room_broadcast->subscribe(koravent::room::Reader::media, [] {});
  fuzzing::fuzz_seconds += 11;

  static const char* const kLinks[][2] = {{fuzzing::kMediaToken, "media"},
                                          {fuzzing::kProtocolToken, "protocol"},
                                          {fuzzing::kPastorToken, "pastor"},
                                          {fuzzing::kObserverToken, "observer"}};
  const auto& link = kLinks[size % 4];
  RoomConnection connection{link[0], link[1]};
  auto text = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
  handle_room_text_frame(room, connection, text);
  end_room_connection(room, connection);
  request_id_differs(*text, "00000000-0000-4000-8000-000000000001");

  // Keep the listener drained so the channel never holds more than one input's text.
  while (listener->take().next == RoomBroadcast::Next::Text) {
  }
  return 0;
}
