#pragma once

#include <string_view>

namespace koravent::config {

// Whether a window label falls under the application's one capability: "main",
// "koravent-display", "stage-display" or any label beginning "koravent-output-".
bool label_has_capability(std::string_view label);

// Whether a framework command ("window:close", "webview:create_webview_window") is granted.
bool capability_grants(std::string_view command);

// Both checks at once: the window must have the capability and the command be granted.
inline bool window_may_call(std::string_view label, std::string_view command) {
  return label_has_capability(label) && capability_grants(command);
}

}  // namespace koravent::config
