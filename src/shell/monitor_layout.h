#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koravent::shell {

// One monitor as the screen reports it: position and size in GDK's application pixels, and
// its integer scale factor.
struct ScreenMonitor {
  std::string name;
  int scale_factor = 1;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool primary = false;
};

// One monitor as pages see it: physical pixels, with origins moved so that the primary monitor
// sits at (0, 0) whatever the screen's own origin.
struct MonitorInfo {
  std::string name;
  int scale_factor = 1;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool primary = false;
};

std::vector<MonitorInfo> page_monitors(const std::vector<ScreenMonitor>& screen);

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// Where a window placed by a page at (x, y) in logical units goes on the screen: a point on a
// monitor's page area lands at the same spot of that monitor; any other point is moved by the
// primary monitor's origin.
ScreenPoint screen_position(int x, int y, const std::vector<ScreenMonitor>& screen);

// A monitor list written "<width>x<height>+<x>+<y>[*<scale>]", separated by commas, the first
// entry the primary one ("1920x1080+0+0,1920x1080-1920+0"). None when the text is malformed.
std::optional<std::vector<ScreenMonitor>> parse_monitor_list(std::string_view text);

}  // namespace koravent::shell
