/*
 * Takes each text frame of one socket through a chain of checks and then hands it to the room.
 * Size and rate come before parsing, and breaking either ends the connection; a malformed or
 * repeated frame is ignored and the socket stays open. The room holds the rate windows, replay
 * guard and device bindings, so these outlast a single socket.
 */
#include "services/relay/relay_frame_handler.h"

#include "room/message_validation.h"
#include "room/room_frame_json.h"
#include "room/sender_binding.h"
#include "services/relay/relay_protocol.h"

namespace koravent::relay {

// The rate windows belong to the room, so the key made from the socket's number keeps this
// socket's budget apart from the others'.
RelaySocketHandler::RelaySocketHandler(std::shared_ptr<RelayRoom> room, std::uint64_t socket,
                                       std::string role, server::Clocks clocks,
                                       SocketPlaces::Place relay_place)
    : room_(std::move(room)),
      socket_(socket),
      rate_key_(socket_key(socket)),
      role_(std::move(role)),
      clocks_(std::move(clocks)),
      relay_place_(std::move(relay_place)) {}

RelaySocketHandler::~RelaySocketHandler() {
  leave();
}

room::FrameOutcome RelaySocketHandler::handle_text_frame(room::RoomConnection& connection,
                                                         const room::RoomText& text) {
  using room::FrameOutcome;
  // A frame of exactly the limit passes.
  if (text->size() > frame_limit()) return FrameOutcome::EndConnection;
  // Counted before parsing, so unreadable frames use up the budget as well.
  if (!room::check_rate_limit(room_->rate_windows(), rate_key_, clocks_.monotonic(),
                              relay_rate_budget(role_))) {
    return FrameOutcome::EndConnection;
  }
  // What was on its way when the room ended changes nothing.
  if (room_->ended()) return FrameOutcome::Ignored;
  const auto message = room::parse_room_frame(*text);
  // The at() and get calls further down rely on this check for the fields they read.
  if (!message ||
      !room::room_message_well_formed(room_->id(), room_->permitted_role(role_), *message,
                                      epoch_millis(clocks_.wall()), kRelayPermissions)) {
    return FrameOutcome::Ignored;
  }
  const auto& envelope = message->get_object();
  // Only looks the id up; it is recorded after the sender is bound.
  if (!room::message_id_fresh(room_->replay_guard(), envelope.at("messageId").get_string())) {
    return FrameOutcome::Ignored;
  }
  const std::string sender(envelope.at("senderDeviceId").get_string());
  if (const auto refused =
          room::sender_refusal(room::bind_sender(room_->device_bindings(), connection, sender))) {
    return *refused;
  }
  // Spent only now, so a frame refused above may come again once its reason is gone.
  if (!room::remember_message_id(room_->replay_guard(), envelope.at("messageId").get_string())) {
    // The guard is the room's, so another socket may have spent the same id since the look above.
    return FrameOutcome::Ignored;
  }

  const auto& payload = envelope.at("payload").get_object();
  const std::string_view type = payload.at("type").get_string();
  const auto now = clocks_.monotonic();
  if (type == "request-snapshot") {
    room_->request_snapshot(text, now);
  } else if (type == "heartbeat") {
    room_->acknowledge_heartbeat(envelope.at("messageId").get_string(), now, connection.receiver);
  } else if (type == "session-ended") {
    room_->end(text, now);
  } else if (!room_->ended()) {
    // The room may have ended since the first check; the frame then goes nowhere but still counts
    // as accepted.
    room_->pass_on(text, type, payload, now, connection.receiver);
  }
  return FrameOutcome::Accepted;
}

std::size_t RelaySocketHandler::frame_limit() const {
  return relay_frame_limit(room_->permitted_role(role_));
}

// The bound id is cleared after unbinding, so a second call has nothing to unbind.
void RelaySocketHandler::end_connection(room::RoomConnection& connection) {
  if (connection.bound_device_id) {
    room_->device_bindings().unbind(*connection.bound_device_id, connection.control.lock().get());
    connection.bound_device_id.reset();
  }
  leave();
}

// Runs again from the destructor after end_connection(), so giving back the place and leaving the
// room must both bear repetition. The clock's exceptions are caught because one escaping a
// noexcept function would end the process.
void RelaySocketHandler::leave() noexcept {
  relay_place_.give_back();
  server::MonotonicInstant now{};
  try {
    now = clocks_.monotonic();
  } catch (...) {
    // A clock that fails cannot keep the place taken; the room's operator then counts as
    // gone since its creation.
  }
  room_->leave(socket_, now);
}

}  // namespace koravent::relay
