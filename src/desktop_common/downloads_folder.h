#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/environment.h"

namespace koravent {

// The user's Downloads folder: $XDG_DOWNLOAD_DIR when absolute, else the XDG_DOWNLOAD_DIR line
// of ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs, else $HOME/Downloads. It must be a
// folder; a missing one is created with one mkdir. None when no usable folder results.
std::optional<std::filesystem::path> resolve_downloads_folder(const EnvLookup& env);

// The XDG_DOWNLOAD_DIR value of a user-dirs.dirs text, "$HOME" expanded; none when the text has
// no usable line. The last usable line wins, as in GLib.
std::optional<std::filesystem::path> download_dir_from_user_dirs(
    std::string_view text, const std::optional<std::string>& home);

}  // namespace koravent
