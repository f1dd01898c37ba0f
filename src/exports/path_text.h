#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace koravent::exports {

// A path as the page receives it: its bytes as UTF-8, each byte that is not part of a valid
// UTF-8 sequence replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);
std::string utf8_or_replacement(std::string_view bytes);

}  // namespace koravent::exports
