#pragma once

#include <string_view>

#include "config/version.h"

namespace koravent::config {

inline constexpr std::string_view kProductName = "Koravent";
inline constexpr std::string_view kVersion = KORAVENT_VERSION;
inline constexpr std::string_view kIdentifier = "com.dravemil.desktop";
inline constexpr std::string_view kDescription = "Offline stage timing for churches and live events";
inline constexpr std::string_view kAuthors = "Koravent";
inline constexpr std::string_view kShortName = "koravent";

// The page origin of every window: a custom scheme registered as secure and CORS-enabled.
inline constexpr std::string_view kScheme = "koravent";
inline constexpr std::string_view kOrigin = "koravent://localhost";

}  // namespace koravent::config
