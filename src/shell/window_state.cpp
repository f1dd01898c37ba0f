/*
 * Converts saved window geometry to and from JSON and works out how a saved window fits the
 * present monitors. The JSON is one object keyed by window label, and reading skips entries it
 * cannot use while keeping the others. plan_restore then takes one entry, enlarges it to the
 * minimum size and keeps its position only if enough of the window would be visible.
 */
#include "shell/window_state.h"

#include <algorithm>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace koravent::shell {
namespace {

// None for a missing key, a value that is not an integer (12.5) or one beyond a million either
// way. The bound keeps the cast to int lossless and the sums in plan_restore far from overflow.
std::optional<int> read_int(const boost::json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  if (value == nullptr) return std::nullopt;
  if (value->is_int64() && value->get_int64() >= -1'000'000 && value->get_int64() <= 1'000'000) {
    return static_cast<int>(value->get_int64());
  }
  if (value->is_uint64() && value->get_uint64() <= 1'000'000) {
    return static_cast<int>(value->get_uint64());
  }
  return std::nullopt;
}

// A missing or non-boolean flag reads as false, so it does not cost the window its saved size and
// position.
bool read_bool(const boost::json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  return value != nullptr && value->is_bool() && value->get_bool();
}

// A window the operator can still reach: at least this much of it lies on a monitor.
constexpr int kReachable = 48;

}  // namespace

std::map<std::string, WindowGeometry> parse_window_state(std::string_view text) {
  std::map<std::string, WindowGeometry> windows;
  boost::system::error_code error;
  auto parsed = boost::json::parse(text, error);
  if (error || !parsed.is_object()) return windows;
  for (const auto& [label, entry] : parsed.get_object()) {
    if (!entry.is_object()) continue;
    const auto& object = entry.get_object();
    auto x = read_int(object, "x");
    auto y = read_int(object, "y");
    auto width = read_int(object, "width");
    auto height = read_int(object, "height");
    // Position and size count only together: one missing number, or a width or height of zero or
    // less, drops the whole entry. Negative x and y are valid, as for a monitor left of the main
    // one.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) continue;
    windows[std::string(label)] = WindowGeometry{*x,
                                                 *y,
                                                 *width,
                                                 *height,
                                                 read_bool(object, "maximized"),
                                                 read_bool(object, "fullscreen")};
  }
  return windows;
}

std::string serialize_window_state(const std::map<std::string, WindowGeometry>& windows) {
  boost::json::object root;
  for (const auto& [label, geometry] : windows) {
    root[label] = boost::json::object{{"x", geometry.x},
                                      {"y", geometry.y},
                                      {"width", geometry.width},
                                      {"height", geometry.height},
                                      {"maximized", geometry.maximized},
                                      {"fullscreen", geometry.fullscreen}};
  }
  return boost::json::serialize(root);
}

Restore plan_restore(const WindowGeometry& saved, const std::vector<ScreenRect>& monitors,
                     int min_width, int min_height) {
  // The size is raised to the minimum first, because the overlap below must be measured with the
  // size the window will really have.
  Restore restore{std::max(saved.width, min_width), std::max(saved.height, min_height),
                  std::nullopt, saved.maximized, saved.fullscreen};
  for (const auto& monitor : monitors) {
    // Right edge minus left edge of the shared area, negative when there is none. On a monitor
    // 1920 wide at x 0, a window 800 wide at x 1880 gives min(2680, 1920) - max(1880, 0) = 40, too
    // little; at x 1872 it gives 48 and passes.
    const int overlap_w = std::min(saved.x + restore.width, monitor.x + monitor.width) -
                          std::max(saved.x, monitor.x);
    const int overlap_h = std::min(saved.y + restore.height, monitor.y + monitor.height) -
                          std::max(saved.y, monitor.y);
    // Both directions must reach the limit on the same monitor; strips on two monitors are not
    // added up. With an empty monitor list the position stays unset.
    if (overlap_w >= kReachable && overlap_h >= kReachable) {
      restore.position = std::make_pair(saved.x, saved.y);
      break;
    }
  }
  return restore;
}

}  // namespace koravent::shell
