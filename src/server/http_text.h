#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace koravent::server {

// Percent-escapes decoded; with `plus_as_space` also "+" (form encoding). A "%" that does not
// start a valid escape stays as it is.
std::string percent_decode(std::string_view text, bool plus_as_space);

// The name=value pairs of a form-encoded query, decoded, in order; empty pieces skipped, a
// piece without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view query);

// The decoded path segment after `prefix` when the rest of the path is exactly one non-empty
// segment; nothing otherwise.
std::optional<std::string> single_segment_after(std::string_view path, std::string_view prefix);

// Replaces every occurrence of `from` in `text`, left to right.
void replace_all(std::string& text, std::string_view from, std::string_view to);

}  // namespace koravent::server
