#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace koravent::shell {

class DesktopApp;

// The framework's own page commands, under namespaced names ("window:close") so they can never
// collide with the application's snake_case commands. The caller has already checked the
// window capability. Answers the JSON text of the value; none when the name is unknown.
//
// What pages send and get back (a refusal is always a plain text):
//   app:version                    -> "1.2.3"
//   window:available_monitors      -> [{name, scaleFactor, position: {x, y},
//                                      size: {width, height}, primary}] in physical pixels,
//                                      origins moved so the primary monitor is at (0, 0)
//   window:get_all_windows         -> ["main", "koravent-output-stage-display", ...]
//   window:set_focus {label?}      -> null (label defaults to the calling window)
//   window:close {label?}          -> null once the window is gone; "main" ends the program,
//                                     or, while its page listens for "window:close-requested",
//                                     only sends it that event (the page decides)
//   event:listen / event:unlisten {event}
//                                  -> null; sent by the bridge itself when the calling page
//                                     gains its first or loses its last listener of an event
//   webview:create_webview_window {label, url (app-relative), title, x, y, width, height
//       (logical units, x and y as pages see the monitors), center, resizable, decorations,
//       fullscreen (on the monitor at x, y), transparent, backgroundColor ("#rrggbb" or
//       "#rrggbbaa"), visible, focus}
//                                  -> {label} once the window exists ("created"), or the
//                                     refusal ("error": bad label, label taken, foreign url)
//   process:restart                -> null; the program ends and starts again
std::optional<Result<std::string>> run_framework_command(DesktopApp& app,
                                                         const std::string& caller_label,
                                                         std::string_view command,
                                                         std::string_view arguments_json);

// Window labels: letters, digits, "-", "/", ":" and "_".
bool is_valid_window_label(std::string_view label);

}  // namespace koravent::shell
