#pragma once

#include <filesystem>

namespace koravent {

// Flushes a folder's entries to disk, so names just created or renamed in it survive a crash.
bool flush_folder(const std::filesystem::path& folder);

}  // namespace koravent
