#include "shell/monitors.h"

#include <gdk/gdk.h>

namespace koravent::shell {

MonitorSource gdk_monitor_source() {
  return [] {
    std::vector<MonitorInfo> monitors;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return monitors;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle area{};
      gdk_monitor_get_geometry(monitor, &area);
      const int scale = gdk_monitor_get_scale_factor(monitor);
      const char* model = gdk_monitor_get_model(monitor);
      monitors.push_back(MonitorInfo{model != nullptr ? model : "Monitor " + std::to_string(i + 1),
                                     scale, area.x * scale, area.y * scale, area.width * scale,
                                     area.height * scale, gdk_monitor_is_primary(monitor) != 0});
    }
    return monitors;
  };
}

}  // namespace koravent::shell
