#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace koravent::lan_room {

// Where rooms are created on the relay at `relay_url`: the address trimmed and parsed, its
// scheme https (or http on a loopback host), and "/v1/rooms" resolved against it, so its own
// path, query and fragment give way while user information, host and port stay.
Result<std::string> relay_rooms_url(std::string_view relay_url);

}  // namespace koravent::lan_room
