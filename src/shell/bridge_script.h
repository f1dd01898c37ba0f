#pragma once

#include <string>
#include <string_view>

namespace koravent::shell {

// The name of the script message handler the bridge posts to.
inline constexpr std::string_view kBridgeHandler = "koravent";

// The user script injected at document start that defines window.__KORAVENT_HOST__ for the
// window with this label.
std::string bridge_script(std::string_view window_label);

// The text sent back for one call: "1" + the JSON value, or "0" + the failure text. One plain
// string keeps WebKit's error path (which rejects with an Error object) out of the way.
std::string encode_bridge_reply(bool ok, std::string_view payload);

// The script that delivers a native event to the page's listeners.
std::string emit_script(std::string_view event, std::string_view payload_json);

}  // namespace koravent::shell
