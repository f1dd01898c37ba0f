#pragma once

#include <filesystem>
#include <string_view>

namespace koravent::exports {

// Writes a file where the operator chose in the Save As window. A new name is created and
// filled (and removed again if the write fails). An existing file is replaced through a
// temporary file and a rename, keeping its permissions, so a failed write leaves the old file
// as it was; when its folder takes no new file but the file itself may be written, it is
// written in place.
bool write_chosen_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace koravent::exports
