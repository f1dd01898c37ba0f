/*
 * Keeps a queue of requests and team messages in step with the frames given to it; other frame
 * types change nothing. An append shares the caller's text and then trims from the front. A
 * decision parses every queued text again to find the request it answers, since the queue stores
 * no ids beside its texts.
 */
#include "room/pending_queue.h"

#include <algorithm>

#include "room/room_frame_json.h"

namespace koravent::room {

bool request_id_differs(std::string_view queued_text, std::string_view request_id) {
  const auto parsed = parse_room_frame(queued_text);
  if (!parsed) return true;
  const auto* envelope = parsed->if_object();
  const auto* payload = envelope ? envelope->if_contains("payload") : nullptr;
  const auto* payload_object = payload ? payload->if_object() : nullptr;
  const auto* request = payload_object ? payload_object->if_contains("request") : nullptr;
  const auto* request_object = request ? request->if_object() : nullptr;
  const auto* id = request_object ? request_object->if_contains("id") : nullptr;
  // Each step above yields null once a level is absent or not an object, so this one test covers
  // every such shape.
  if (id == nullptr || !id->is_string()) return true;
  return std::string_view(id->get_string()) != request_id;
}

void apply_to_pending_queue(std::deque<RoomText>& queue, std::string_view type,
                            const boost::json::object& payload, const RoomText& text) {
  if (type == "timing-request" || type == "operational-message" ||
      type == "programme-reorder-request") {
    queue.push_back(text);
    while (queue.size() > kPendingQueueLimit) queue.pop_front();
    return;
  }
  if (type == "timing-decision" || type == "programme-reorder-decision") {
    const auto* request_id = payload.if_contains("requestId");
    // A decision without a string id names no request, so nothing is dropped.
    if (request_id == nullptr || !request_id->is_string()) return;
    const std::string_view id = request_id->get_string();
    std::erase_if(queue, [id](const RoomText& queued) { return !request_id_differs(*queued, id); });
  }
}

}  // namespace koravent::room
