/*
 * Provides the monitor list as a callable, which either asks GDK again on each call or returns
 * copies of one fixed list.
 */
#include "shell/monitors.h"

#include <gdk/gdk.h>

#include <string>

namespace koravent::shell {
namespace {

std::vector<ScreenMonitor> read_gdk_monitors() {
  std::vector<ScreenMonitor> monitors;
  GdkDisplay* display = gdk_display_get_default();
  // Without a display the list is empty, which page_monitors and screen_position both handle.
  if (display == nullptr) return monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const char* model = gdk_monitor_get_model(monitor);
    monitors.push_back(ScreenMonitor{model != nullptr ? model : "Monitor " + std::to_string(i + 1),
                                     gdk_monitor_get_scale_factor(monitor), area.x, area.y,
                                     area.width, area.height,
                                     gdk_monitor_is_primary(monitor) != 0});
  }
  return monitors;
}

}  // namespace

MonitorSource gdk_monitor_source() {
  // The variable is read once, when the source is made. A malformed list falls through to GDK.
  if (const char* test_monitors = g_getenv("KORAVENT_TEST_MONITORS")) {
    if (auto fixed = parse_monitor_list(test_monitors)) {
      return [monitors = *fixed] { return monitors; };
    }
  }
  return read_gdk_monitors;
}

}  // namespace koravent::shell
