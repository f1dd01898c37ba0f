#pragma once

#include <boost/json/value.hpp>
#include <optional>
#include <string_view>

namespace koravent::room {

// Deep enough for every message of the protocol; deeper input is refused, so a hostile frame
// cannot make the reader recurse without bound.
inline constexpr std::size_t kRoomFrameMaxDepth = 64;

// Reads one frame's text as strict JSON (no comments, trailing commas or invalid UTF-8). Of
// duplicate keys the last one counts, as in browsers. Nothing when the text is not JSON.
std::optional<boost::json::value> parse_room_frame(std::string_view text);

}  // namespace koravent::room
