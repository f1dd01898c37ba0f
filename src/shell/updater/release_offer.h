#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace koravent::shell {

// The platform name our builds carry in the release information and in signed comments.
inline constexpr std::string_view kReleasePlatform = "linux-x86_64";

// A newer release with a build for this platform, as the release information describes it:
//   {"version", "notes", "publishedAt", "downloads": {"linux-x86_64": {"url", "signature"}}}
// where the signature is the base64 of the archive's minisign signature file.
struct ReleaseOffer {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> published_at;
  std::string url;
  std::string signature;
};

// The offer when the release ranks above the running version; none when it is the same or
// older, or has no build for this platform; a failure when the information cannot be read.
Result<std::optional<ReleaseOffer>> read_release_offer(std::string_view release_json,
                                                       std::string_view running_version);

}  // namespace koravent::shell
