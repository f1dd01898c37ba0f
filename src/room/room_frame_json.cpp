/*
 * Parses with an error code rather than exceptions, so malformed text and nesting beyond the depth
 * limit both yield nothing.
 */
#include "room/room_frame_json.h"

#include <boost/json/parse.hpp>

namespace koravent::room {

std::optional<boost::json::value> parse_room_frame(std::string_view text) {
  boost::json::parse_options options;
  options.max_depth = kRoomFrameMaxDepth;
  boost::system::error_code error;
  auto value = boost::json::parse(text, error, {}, options);
  if (error) return std::nullopt;
  return value;
}

}  // namespace koravent::room
