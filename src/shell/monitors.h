#pragma once

#include <functional>
#include <string>
#include <vector>

namespace koravent::shell {

// One monitor in physical pixels, as the page's window commands report it.
struct MonitorInfo {
  std::string name;
  int scale_factor = 1;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool primary = false;
};

// Where the monitor list comes from: GDK in the program, a fixed list in tests.
using MonitorSource = std::function<std::vector<MonitorInfo>()>;

MonitorSource gdk_monitor_source();

}  // namespace koravent::shell
