#pragma once

#include <filesystem>
#include <string_view>

namespace koravent {

// Writes bytes to a temporary file in the target's folder and renames it over the target, so a
// crash mid-write leaves either the old file or the new one, never a torn one. Returns false on
// any failure; the temporary file is then removed and the target is untouched.
bool write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace koravent
