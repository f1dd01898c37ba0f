#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>

namespace koravent {

// A write's temporary file older than this was left by a process that died mid-write: no write
// of ours takes that long, and a younger one may still belong to a copy that is writing it.
inline constexpr std::chrono::hours kStaleTempAge{1};

// Removes from the folder itself (not its subfolders) the regular files named like a temporary
// file of write_file_atomically and last changed more than kStaleTempAge before `now`. Other
// names, folders and links stay; errors are ignored. Answers how many were removed.
std::size_t remove_stale_temp_files(const std::filesystem::path& folder,
                                    std::chrono::system_clock::time_point now);

}  // namespace koravent
