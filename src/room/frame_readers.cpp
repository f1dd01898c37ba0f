/*
 * Sorts roles into kinds of reader and message types into sets of readers, then uses those sets to
 * send an accepted frame.
 */
#include "room/frame_readers.h"

#include "room/pending_queue.h"
#include "room/room_roles.h"

namespace koravent::room {

Reader reader_of_role(std::string_view role) {
  if (role == kMediaRole) return Reader::media;
  if (role == kPastorRole || role == kProtocolRole) return Reader::team;
  // A role not named above gets the narrowest reading, a viewer's.
  return Reader::viewer;
}

Readers readers_of_type(std::string_view type) {
  const Readers media = readers(Reader::media);
  // The sets are bit masks, so the team's includes the operator: a "timing-decision" reaches both.
  const Readers team = media | readers(Reader::team);
  if (type == "heartbeat") return 0;
  if (type == "request-snapshot" || type == "timing-request" ||
      type == "programme-reorder-request") {
    return media;
  }
  if (type == "timing-decision" || type == "programme-reorder-decision" ||
      type == "operational-message") {
    return team;
  }
  // A type not listed above reaches every reader, as snapshots do.
  return kEveryReader;
}

void pass_on(PoisonableMutex<std::deque<RoomText>>& pending_queue, RoomBroadcast& broadcast,
             const RoomText& text, std::string_view type, const boost::json::object& payload,
             server::MonotonicInstant now, const RoomBroadcast::Receiver* sender) {
  // Must stay in scope until the send returns, because it holds the lock.
  const auto queue = pending_queue.lock();
  if (queue) apply_to_pending_queue(*queue, type, payload, text);
  broadcast.send(text, now, readers_of_type(type), sender);
}

}  // namespace koravent::room
