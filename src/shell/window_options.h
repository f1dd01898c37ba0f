#pragma once

#include <optional>
#include <string>

namespace koravent::shell {

// How one native window is created. Sizes and positions are logical pixels.
struct WindowOptions {
  std::string label;
  std::string address;  // a full app address: koravent://localhost/...
  std::string title;
  std::optional<int> x;
  std::optional<int> y;
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  bool centred = false;
  bool resizable = true;
  bool decorations = true;
  bool fullscreen = false;
  bool transparent = false;
  std::optional<std::string> background_colour;  // "#rrggbb" or "#rrggbbaa"
  bool visible = true;
  bool focus = true;
};

}  // namespace koravent::shell
