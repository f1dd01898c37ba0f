/*
 * Converts between the screen's view of the monitors, in application pixels, and the pages' view,
 * in physical pixels counted from the primary monitor. page_monitors goes from screen to page, and
 * screen_position leads a point back. The second relies on the first keeping the order of the
 * list, since it pairs entries by index. parse_monitor_list builds a screen list from text, with
 * helpers that shorten the view as they read.
 */
#include "shell/monitor_layout.h"

#include <charconv>

namespace koravent::shell {
namespace {

// The first flagged monitor wins, and without a flag the first entry stands in, so null means an
// empty list. The pointer leads into the caller's vector.
const ScreenMonitor* primary_of(const std::vector<ScreenMonitor>& screen) {
  for (const auto& monitor : screen) {
    if (monitor.primary) return &monitor;
  }
  return screen.empty() ? nullptr : &screen.front();
}

// Reads a signed integer at the front of text and moves past it.
std::optional<int> take_int(std::string_view& text, bool allow_sign) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars accepts a minus by itself, so a signed width or height has to be turned away
  // here.
  if (!allow_sign && first != last && (*first == '-' || *first == '+')) return std::nullopt;
  // std::from_chars does not accept a leading plus, so it is skipped by hand.
  if (allow_sign && first != last && *first == '+') ++first;
  int value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end == first) return std::nullopt;
  // Measured from text.data() and not from first, so that a skipped plus is removed as well.
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// "1920x1080-1920+0*2" gives width 1920, height 1080, x -1920, y 0 and scale 2. The signs double
// as separators, so they are checked but left in the text for take_int.
std::optional<ScreenMonitor> parse_monitor(std::string_view text) {
  ScreenMonitor monitor;
  auto width = take_int(text, false);
  if (!width || !take_char(text, 'x')) return std::nullopt;
  auto height = take_int(text, false);
  if (!height || text.empty() || (text.front() != '+' && text.front() != '-')) return std::nullopt;
  auto x = take_int(text, true);
  if (!x || text.empty() || (text.front() != '+' && text.front() != '-')) return std::nullopt;
  auto y = take_int(text, true);
  if (!y) return std::nullopt;
  int scale = 1;
  if (take_char(text, '*')) {
    auto parsed = take_int(text, false);
    if (!parsed) return std::nullopt;
    scale = *parsed;
  }
  // Leftover text fails the whole entry. A scale of at least 1 also matters to screen_position,
  // which divides by it.
  if (!text.empty() || *width <= 0 || *height <= 0 || scale < 1 || scale > 4) return std::nullopt;
  monitor.width = *width;
  monitor.height = *height;
  monitor.x = *x;
  monitor.y = *y;
  monitor.scale_factor = scale;
  return monitor;
}

}  // namespace

std::vector<MonitorInfo> page_monitors(const std::vector<ScreenMonitor>& screen) {
  std::vector<MonitorInfo> monitors;
  const ScreenMonitor* primary = primary_of(screen);
  if (primary == nullptr) return monitors;
  // The origin uses the primary's scale, while each monitor below uses its own. With the primary
  // at (1920, 0), scale 1, a 1280x720 monitor at (0, 0), scale 2, is reported at x -1920 with size
  // 2560x1440.
  const int origin_x = primary->x * primary->scale_factor;
  const int origin_y = primary->y * primary->scale_factor;
  for (const auto& monitor : screen) {
    const int scale = monitor.scale_factor;
    monitors.push_back(MonitorInfo{monitor.name, scale, monitor.x * scale - origin_x,
                                   monitor.y * scale - origin_y, monitor.width * scale,
                                   monitor.height * scale, &monitor == primary});
  }
  return monitors;
}

ScreenPoint screen_position(int x, int y, const std::vector<ScreenMonitor>& screen) {
  const auto pages = page_monitors(screen);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // The page's logical units on this monitor: its physical area over its scale.
    const auto& page = pages[i];
    const int left = page.x / page.scale_factor;
    const int top = page.y / page.scale_factor;
    const bool inside =
        x >= left && x < left + screen[i].width && y >= top && y < top + screen[i].height;
    // For that scale 2 monitor left is -1920 / 2 = -960, so the page point (-900, 10) lands at
    // (60, 10) on the screen. Where areas overlap, the earlier list entry wins.
    if (inside) return ScreenPoint{screen[i].x + (x - left), screen[i].y + (y - top)};
  }
  const ScreenMonitor* primary = primary_of(screen);
  if (primary == nullptr) return ScreenPoint{x, y};
  return ScreenPoint{x + primary->x, y + primary->y};
}

std::optional<std::vector<ScreenMonitor>> parse_monitor_list(std::string_view text) {
  std::vector<ScreenMonitor> monitors;
  while (!text.empty()) {
    const auto comma = text.find(',');
    auto monitor = parse_monitor(text.substr(0, comma));
    if (!monitor) return std::nullopt;
    monitor->name = "Monitor " + std::to_string(monitors.size() + 1);
    monitor->primary = monitors.empty();
    monitors.push_back(*monitor);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // A trailing comma leaves nothing to parse and would otherwise end the loop as a success.
    if (comma != std::string_view::npos && text.empty()) return std::nullopt;
  }
  if (monitors.empty()) return std::nullopt;
  return monitors;
}

}  // namespace koravent::shell
