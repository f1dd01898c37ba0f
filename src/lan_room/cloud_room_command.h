#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/json/value.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "base/result.h"
#include "desktop_common/outbound_http.h"
#include "lan_room/cloud_room_request.h"

namespace koravent::lan_room {

// From connecting until the answer's body has been read.
inline constexpr std::chrono::milliseconds kRelayRequestTimeout{75'000};
// A room descriptor is a few hundred bytes; a longer answer is no descriptor.
inline constexpr std::size_t kRelayAnswerMaxBytes = 64 * 1024;

// The page's answer to what the relay said: a cloud room's descriptor, or the fixed text.
Result<boost::json::value> cloud_room_reply(const HttpAnswer& answer, std::string relay_url);

using CloudRoomAnswer = std::function<void(Result<boost::json::value>)>;

// create_cloud_collaboration_room: the address and header checks here, before any connection;
// then the POST on the outbound-HTTP service, answered on `runtime`. Keeps nothing: the relay
// room belongs to the page that receives it.
void create_cloud_collaboration_room(OutboundHttp& outbound, CloudRoomArguments arguments,
                                     boost::asio::any_io_executor runtime, CloudRoomAnswer answer,
                                     std::chrono::milliseconds timeout = kRelayRequestTimeout);

}  // namespace koravent::lan_room
