#pragma once

#include <cstddef>
#include <string_view>

namespace koravent::room {

// Unicode scalar values in valid UTF-8 text (every byte that does not continue a sequence).
std::size_t count_scalar_values(std::string_view utf8);

// The text without Unicode white space (the White_Space property) at either end.
std::string_view trim_unicode_white_space(std::string_view utf8);

}  // namespace koravent::room
