#pragma once

#include <boost/json/object.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace koravent::commands {

// The page's arguments of one call. Byte arrays (a PDF of several megabytes arrives as an array
// of numbers) are read straight into bytes while parsing instead of into one JSON value per
// element, which would cost sixteen times their size in memory.
struct ParsedArguments {
  boost::json::object object;
  // The byte arrays found under the given keys; those keys hold an empty array in `object`.
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> byte_arrays;
};

// None when the text is not one JSON object. A value under a byte-array key that is not an
// array of integers from 0 to 255 stays in `object` as it is, for the argument reader to refuse.
std::optional<ParsedArguments> parse_arguments(std::string_view text,
                                               std::span<const std::string_view> byte_array_keys);

}  // namespace koravent::commands
