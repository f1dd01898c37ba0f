/*
 * Decides what a text frame from a room socket does, and undoes a connection's traces when it
 * ends. A frame passes a series of tests, and the first one it fails settles the outcome; only a
 * frame that passes them all reaches the device table, the queue and the broadcast. Connections
 * share the tables in RoomServerState, while RoomConnection keeps what belongs to one socket, such
 * as its bound device id and whether it is counted in the device table.
 */
#include "lan_room/room_frame_handler.h"

#include <boost/json/object.hpp>

#include "lan_room/room_validation.h"
#include "lan_room/shared_room.h"
#include "room/frame_readers.h"
#include "room/revocation_notice.h"
#include "room/sender_binding.h"

namespace koravent::lan_room {
namespace {

bool is_revoked(const RoomServerState& state, const std::string& sender) {
  auto revoked = state.revoked_device_ids->lock();
  return revoked && revoked->contains(sender);
}

// The last argument of record() is true until this connection has been counted once. The flag is
// set only after a record went through, so when the lock is unusable the next frame tries again,
// and leave() is later called only for a join that was counted.
void record_device(const RoomServerState& state, RoomConnection& connection,
                   const std::string& sender) {
  auto table = state.device_table->lock();
  if (!table) return;
  table->record(sender, connection.role, epoch_millis(state.clocks->wall()), !connection.listed);
  connection.listed = true;
}

}  // namespace

FrameOutcome handle_room_text_frame(const RoomServerState& state, RoomConnection& connection,
                                    const RoomText& text) {
  if (text->size() > kRoomFrameLimit) return FrameOutcome::EndConnection;
  if (connection.revoked) return FrameOutcome::Ignored;  // it is ending
  const auto now = state.clocks->monotonic();
  // Spent before parsing, so malformed frames count too: the 31st frame within 10 seconds ends the
  // connection even if none was valid.
  if (!room::spend_rate_budget(connection.sent_frames, now, kLanConnectionBudget)) {
    return FrameOutcome::EndConnection;
  }
  // Counted by role token, so all sockets opened through one link share it. A frame dropped here
  // has already used up a place in its own connection's budget.
  if (!check_rate_limit(*state.rate_limit_windows, connection.role_token, now, kLanLinkCeiling)) {
    return FrameOutcome::Ignored;
  }
  const auto message = parse_room_frame(*text);
  if (!message || !validate_room_message(state, connection.role, *message)) {
    return FrameOutcome::Ignored;
  }

  // at() and the get calls throw on a missing key or another kind, so this line and the later
  // reads of the envelope rest on the validation above.
  const auto& envelope = message->get_object();
  const std::string sender(envelope.at("senderDeviceId").get_string());
  if (const auto refused =
          room::sender_refusal(room::bind_sender(*state.device_bindings, connection, sender))) {
    return *refused;
  }
  // Bound before the revocation test: a revocation either sees this binding and closes the
  // connection, or had already marked the id, which the test below then finds.
  if (is_revoked(state, sender)) {
    return room::tell_revoked(*state.room_broadcast, connection, sender, now);
  }
  // Spent only now, so a frame refused above may come again once its reason is gone. Only a
  // twin of this frame accepted meanwhile on another connection is refused here.
  if (!remember_message_id(state, envelope.at("messageId").get_string())) {
    return FrameOutcome::Ignored;
  }
  record_device(state, connection, sender);

  const auto& payload = envelope.at("payload").get_object();
  room::pass_on(*state.pending_queue, *state.room_broadcast, text, payload.at("type").get_string(),
                payload, now, connection.receiver);
  return FrameOutcome::Accepted;
}

// Does nothing for a connection that never bound a device, and nothing on a second call. The reset
// must stay last, because device_id refers to the string inside that optional.
void end_room_connection(const RoomServerState& state, RoomConnection& connection) {
  if (!connection.bound_device_id) return;
  const auto& device_id = *connection.bound_device_id;
  // Several connections can speak for one id, so the pointer says which of them lets go. The
  // temporary from lock() keeps it alive for the length of the call.
  state.device_bindings->unbind(device_id, connection.control.lock().get());
  if (connection.listed) {
    if (auto table = state.device_table->lock()) table->leave(device_id);
  }
  connection.listed = false;
  connection.bound_device_id.reset();
}

namespace {

// Holds a copy of the room's state; the tables in it are reached through pointers, so the handlers
// of different sockets still act on one room.
class LanFrameHandler final : public room::RoomFrameHandler {
 public:
  explicit LanFrameHandler(RoomServerState state) : state_(std::move(state)) {}

  FrameOutcome handle_text_frame(RoomConnection& connection, const RoomText& text) override {
    return handle_room_text_frame(state_, connection, text);
  }
  void end_connection(RoomConnection& connection) override {
    end_room_connection(state_, connection);
  }

 private:
  RoomServerState state_;
};

}  // namespace

std::shared_ptr<room::RoomFrameHandler> make_lan_frame_handler(RoomServerState state) {
  return std::make_shared<LanFrameHandler>(std::move(state));
}

// Names the same queue and broadcast that accepted frames are passed to, so a new socket replays
// and follows one stream.
room::RoomFeed lan_room_feed(const RoomServerState& state, std::string_view role) {
  return {state.pending_queue, state.room_broadcast, room::reader_of_role(role)};
}

}  // namespace koravent::lan_room
