#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koravent::shell {

// A release's version as semantic versioning writes it: major.minor.patch, an optional
// pre-release after "-" and optional build metadata after "+".
struct ReleaseVersion {
  unsigned long long major = 0;
  unsigned long long minor = 0;
  unsigned long long patch = 0;
  std::vector<std::string> pre_release;
};

// None unless the whole text is a version ("v1.2.3", "1.2" and "" are not).
std::optional<ReleaseVersion> parse_release_version(std::string_view text);

// Precedence: negative, zero or positive as a ranks below, with or above b. Build metadata
// plays no part.
int compare_precedence(const ReleaseVersion& a, const ReleaseVersion& b);

}  // namespace koravent::shell
