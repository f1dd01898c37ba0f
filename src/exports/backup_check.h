#pragma once

#include <optional>
#include <string_view>

namespace koravent::exports {

inline constexpr std::size_t kBackupLimit = 8'000'000;

// Checks a backup text before it is saved. Answers nothing when it passes, otherwise the one
// sentence that says what is wrong with it.
std::optional<std::string_view> check_backup_json(std::string_view content);

// The storage keys a backup's "data" may carry.
bool is_backup_key(std::string_view key);

}  // namespace koravent::exports
