#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace koravent::shell {

// Set for the new start, so that it waits for this process to release the instance lock.
inline constexpr std::string_view kRestartedVariable = "KORAVENT_RESTARTED";

// Replaces this process with a fresh start of `executable` (an installed update's current
// version), or of the running file when none is given. Called after the normal exit path has
// run; returns only when the new start could not be made.
void restart_process(const std::optional<std::filesystem::path>& executable);

}  // namespace koravent::shell
