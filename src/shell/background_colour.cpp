/*
 * Turns a hex colour text into channel values, refusing anything malformed as a whole.
 */
#include "shell/background_colour.h"

#include <charconv>

namespace koravent::shell {

std::optional<Rgba> parse_background_colour(std::string_view text) {
  if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9)) {
    return std::nullopt;
  }
  double channels[4] = {0, 0, 0, 1};
  // Seven characters give three rounds and leave alpha at 1; nine give a fourth, so a final "80"
  // becomes 128 / 255, about 0.5.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const char* first = text.data() + 1 + i * 2;
    unsigned value = 0;
    auto [end, error] = std::from_chars(first, first + 2, value, 16);
    // from_chars accepts a single digit before a bad character, as in "1g", so the end position is
    // checked as well.
    if (error != std::errc() || end != first + 2) return std::nullopt;
    channels[i] = value / 255.0;
  }
  return Rgba{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace koravent::shell
