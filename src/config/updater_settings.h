#pragma once

#include <string>
#include <string_view>

#include "config/maker_settings.h"

namespace koravent::config {

// Self-update settings. The host and the release-signing key are the maker's build settings.
inline constexpr std::string_view kUpdateHost = KORAVENT_UPDATE_HOST;
inline constexpr std::string_view kUpdatePath = "/updates/latest.json";
// Base64 of the two-line minisign public key file (152 characters).
inline constexpr std::string_view kUpdatePublicKey = KORAVENT_UPDATE_PUBKEY;
inline constexpr std::string_view kUpdateInstallMode = "passive";

inline std::string update_endpoint() {
  return "https://" + std::string(kUpdateHost) + std::string(kUpdatePath);
}

}  // namespace koravent::config
