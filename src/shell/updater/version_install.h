#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/updater/install_root.h"

namespace koravent::shell {

// A name no other attempt uses: ".incoming-" and random hexadecimal digits.
std::string incoming_name();

// Installs a checked release archive as versions/<version> and points `current` at it: the
// archive is unpacked beside the versions, must hold an executable bin/koravent, and only then
// is renamed into place and made current by renaming a new link over the old one. The version
// `current` named before is kept, older ones and leftovers of earlier attempts are removed.
// On a failure everything this attempt made is removed and `current` is untouched.
Result<Done> install_release(const InstallRoot& install, const std::filesystem::path& archive,
                             std::string_view version);

}  // namespace koravent::shell
