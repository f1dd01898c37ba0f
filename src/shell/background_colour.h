#pragma once

#include <optional>
#include <string_view>

namespace koravent::shell {

// Channels from 0 to 1, as GDK takes them.
struct Rgba {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
};

// "#rrggbb" or "#rrggbbaa"; none for any other text. GTK 3 reads no alpha from hex colours.
std::optional<Rgba> parse_background_colour(std::string_view text);

}  // namespace koravent::shell
