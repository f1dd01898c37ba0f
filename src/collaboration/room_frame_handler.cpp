#include "collaboration/room_frame_handler.h"

#include <boost/json/object.hpp>

#include "collaboration/pending_queue.h"
#include "collaboration/room_frame_json.h"
#include "collaboration/room_rate_limit.h"
#include "collaboration/room_validation.h"

namespace koravent::collaboration {
namespace {

// A connection speaks for one device: its first accepted frame binds it, a frame with another
// id ends it, and an id held on another link is refused.
bool binding_holds(const RoomServerState& state, RoomConnection& connection,
                   const std::string& sender) {
  if (connection.bound_device_id) return *connection.bound_device_id == sender;
  auto control = connection.control.lock();
  if (control && !state.device_bindings->bind(sender, connection.role_token, control)) {
    return false;
  }
  connection.bound_device_id = sender;
  return true;
}

bool is_revoked(const RoomServerState& state, const std::string& sender) {
  auto revoked = state.revoked_device_ids->lock();
  return revoked && revoked->contains(sender);
}

void record_device(const RoomServerState& state, const RoomConnection& connection,
                   const std::string& sender) {
  auto table = state.device_table->lock();
  if (!table) return;
  (*table)[sender] = DeviceEntry{sender, connection.role, epoch_millis(state.clocks->wall())};
}

}  // namespace

FrameOutcome handle_room_text_frame(const RoomServerState& state, RoomConnection& connection,
                                    const RoomText& text) {
  if (text->size() > kRoomFrameLimit) return FrameOutcome::EndConnection;
  if (!check_rate_limit(*state.rate_limit_windows, connection.role_token,
                        state.clocks->monotonic())) {
    return FrameOutcome::EndConnection;
  }
  const auto message = parse_room_frame(*text);
  if (!message || !validate_room_message(state, connection.role, *message)) {
    return FrameOutcome::Ignored;
  }

  const auto& envelope = message->get_object();
  const std::string sender(envelope.at("senderDeviceId").get_string());
  // Bound before the revocation test: a revocation either sees this binding and closes the
  // connection, or had already marked the id, which the test below then finds.
  if (!binding_holds(state, connection, sender)) return FrameOutcome::EndConnection;
  if (is_revoked(state, sender)) return FrameOutcome::EndConnection;
  record_device(state, connection, sender);

  const auto& payload = envelope.at("payload").get_object();
  const std::string_view type = payload.at("type").get_string();
  if (auto queue = state.pending_queue->lock()) {
    apply_to_pending_queue(*queue, type, payload, text);
    state.room_broadcast->send(text);
  } else {
    state.room_broadcast->send(text);
  }
  return FrameOutcome::Accepted;
}

}  // namespace koravent::collaboration
