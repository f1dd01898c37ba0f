#pragma once

#include <filesystem>
#include <string_view>

namespace koravent::exports {

// Writes a file where the operator chose in the Save As window. A new name is created and
// filled (and removed again if the write fails). An existing file is replaced through a
// temporary file and a rename, keeping its permissions, so a failed write leaves the old file
// as it was.
bool write_chosen_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace koravent::exports
