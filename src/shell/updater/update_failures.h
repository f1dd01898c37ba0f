#pragma once

#include <string_view>

namespace koravent::shell {

// A failure to write what an update brings: the disk is full, a folder is not writable.
inline constexpr std::string_view kUpdateWriteFailed = "The update could not be written to disk.";

}  // namespace koravent::shell
