/*
 * Answers two separate questions about a call from a window: whether its label belongs to the one
 * capability, and whether the command is on a fixed list. The list is a compile-time array and
 * nothing here keeps state, so the two functions can be called in either order. Neither result is
 * enough by itself: window_may_call() combines them, and a command missing from the array is
 * refused there whatever the label.
 */
#include "config/capability.h"

#include <algorithm>
#include <array>

namespace koravent::config {
namespace {

// The framework's default permissions for its core modules, plus closing and focusing a
// window, creating a webview window, restarting the process and the updater's operations.
constexpr std::array<std::string_view, 100> kGranted{
    "app:bundle_type", "app:identifier", "app:name", "app:register_listener",
    "app:remove_listener", "app:supports_multiple_windows", "app:version", "app:app_version",
    "event:emit", "event:emit_to", "event:listen", "event:unlisten",
    "image:from_bytes", "image:from_path", "image:new", "image:rgba", "image:size",
    "menu:append", "menu:create_default", "menu:get", "menu:insert", "menu:is_checked",
    "menu:is_enabled", "menu:items", "menu:new", "menu:popup", "menu:prepend", "menu:remove",
    "menu:remove_at", "menu:set_accelerator", "menu:set_as_app_menu",
    "menu:set_as_help_menu_for_nsapp", "menu:set_as_window_menu",
    "menu:set_as_windows_menu_for_nsapp", "menu:set_checked", "menu:set_enabled",
    "menu:set_icon", "menu:set_text", "menu:text",
    "path:basename", "path:dirname", "path:extname", "path:is_absolute", "path:join",
    "path:normalize", "path:resolve", "path:resolve_directory",
    "process:restart",
    "resources:close",
    "tray:get_by_id", "tray:new", "tray:remove_by_id", "tray:set_icon",
    "tray:set_icon_as_template", "tray:set_icon_with_as_template", "tray:set_menu",
    "tray:set_show_menu_on_left_click", "tray:set_temp_dir_path", "tray:set_title",
    "tray:set_tooltip", "tray:set_visible",
    "updater:check", "updater:download", "updater:download_and_install", "updater:install",
    "webview:create_webview_window", "webview:get_all_webviews",
    "webview:internal_toggle_devtools", "webview:webview_position", "webview:webview_size",
    "window:activity_name", "window:available_monitors", "window:close",
    "window:current_monitor", "window:cursor_position", "window:get_all_windows",
    "window:inner_position", "window:inner_size", "window:internal_toggle_maximize",
    "window:is_always_on_top", "window:is_closable", "window:is_decorated", "window:is_enabled",
    "window:is_focused", "window:is_fullscreen", "window:is_maximizable", "window:is_maximized",
    "window:is_minimizable", "window:is_minimized", "window:is_resizable", "window:is_visible",
    "window:monitor_from_point", "window:outer_position", "window:outer_size",
    "window:primary_monitor", "window:scale_factor", "window:scene_identifier",
    "window:set_focus", "window:theme", "window:title",
};

// A std::array with fewer initialisers than its size fills the rest with empty views instead of
// failing. This check stops the build then: with 99 names for 100 places the last would be empty,
// and capability_grants("") would be true. Change the size together with the list.
static_assert(std::none_of(kGranted.begin(), kGranted.end(),
                           [](std::string_view c) { return c.empty(); }),
              "every granted command is listed");

}  // namespace

// Three names must match in full, while outputs match by prefix: "koravent-output-2" passes,
// "main-2" and "koravent-output" without the last hyphen do not.
bool label_has_capability(std::string_view label) {
  return label == "main" || label == "koravent-display" || label == "stage-display" ||
         label.starts_with("koravent-output-");
}

// Exact, case-sensitive comparison without patterns: "window:title" is granted, "window:set_title"
// is not, because the array lacks it.
bool capability_grants(std::string_view command) {
  return std::find(kGranted.begin(), kGranted.end(), command) != kGranted.end();
}

}  // namespace koravent::config
