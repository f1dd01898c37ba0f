#pragma once

#include <optional>
#include <string>

#include "base/result.h"

namespace koravent::services {

inline constexpr std::size_t kSecretLeast = 32;

// The signing secret: the environment's value, else the file's content without a trailing line
// end. Fewer than 32 bytes, or neither given, is refused: a service never starts on a weak key.
Result<std::string> load_secret(const std::optional<std::string>& from_environment,
                                const std::optional<std::string>& file_path);

}  // namespace koravent::services
