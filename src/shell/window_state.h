#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koravent::shell {

// Size, position and state of one window as kept between runs.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool fullscreen = false;
};

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The window-state file name in the application data folder.
inline constexpr std::string_view kWindowStateFile = ".window-state.json";

// Reads the file's text; a corrupt file, or a corrupt entry, counts as empty.
std::map<std::string, WindowGeometry> parse_window_state(std::string_view text);
std::string serialize_window_state(const std::map<std::string, WindowGeometry>& windows);

// The saved geometry to restore, sized at least to the minimum; its position is dropped
// (nullopt x/y) when it lies on no existing monitor, so the window is centred instead.
struct Restore {
  int width = 0;
  int height = 0;
  std::optional<std::pair<int, int>> position;
  bool maximized = false;
  bool fullscreen = false;
};
Restore plan_restore(const WindowGeometry& saved, const std::vector<ScreenRect>& monitors,
                     int min_width, int min_height);

}  // namespace koravent::shell
