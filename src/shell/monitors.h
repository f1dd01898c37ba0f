#pragma once

#include <functional>
#include <vector>

#include "shell/monitor_layout.h"

namespace koravent::shell {

// Where the monitor list comes from: GDK in the program, a fixed list in tests.
using MonitorSource = std::function<std::vector<ScreenMonitor>()>;

// GDK's monitors; or, when KORAVENT_TEST_MONITORS holds a valid list (see parse_monitor_list),
// that fixed list: Xvfb shows GDK one monitor only, so tests of several monitors describe them.
MonitorSource gdk_monitor_source();

}  // namespace koravent::shell
