#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace koravent::app {

// The first max_scalars Unicode scalar values of a UTF-8 text, whole characters only, with no
// marker added. Each ill-formed byte sequence becomes one U+FFFD (counted as one scalar), so the
// result is always valid UTF-8 and can be written into JSON as it is.
std::string cut_to_scalars(std::string_view utf8, std::size_t max_scalars);

}  // namespace koravent::app
