#pragma once

#include <boost/json/object.hpp>
#include <deque>
#include <string_view>

#include "room/room_broadcast.h"

namespace koravent::room {

inline constexpr std::size_t kPendingQueueLimit = 50;

// Whether a queued text stays when the request `request_id` is decided: it stays unless it is
// JSON whose payload.request.id is a string equal to the id.
bool request_id_differs(std::string_view queued_text, std::string_view request_id);

// What one accepted frame does to the queue: requests and team messages are appended (the
// oldest pushed out beyond 50); a decision drops the queued texts of its request.
void apply_to_pending_queue(std::deque<RoomText>& queue, std::string_view type,
                            const boost::json::object& payload, const RoomText& text);

}  // namespace koravent::room
