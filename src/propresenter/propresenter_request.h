#pragma once

#include <chrono>
#include <string_view>

#include "commands/command_spec.h"
#include "desktop_common/outbound_http.h"

namespace koravent::propresenter {

inline constexpr std::string_view kUnpreparedText =
    "Koravent could not prepare the ProPresenter connection.";
inline constexpr std::string_view kUnreachedText =
    "Koravent could not reach ProPresenter. Check its address, API port and network settings.";

inline constexpr std::chrono::milliseconds kRequestTimeout{4000};
// The reply crosses the page bridge whole: a longer body is answered as null.
inline constexpr std::size_t kMaxBodyBytes = 4 * 1024 * 1024;

// ProPresenter's answer as the page reads it: {status, body}, body the parsed JSON or null; or
// the fixed sentence when no answer came.
commands::CommandResult propresenter_reply(const HttpAnswer& answer);

// `propresenter_request`: the checks here, the GET on the outbound-HTTP service, the answer
// back on the runtime.
commands::WaitingCommandBody propresenter_request_command(
    OutboundHttp& outbound, std::chrono::milliseconds timeout = kRequestTimeout);

}  // namespace koravent::propresenter
