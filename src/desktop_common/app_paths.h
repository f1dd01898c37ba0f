#pragma once

#include <filesystem>
#include <optional>

#include "base/environment.h"

namespace koravent {

// The per-user application data folder: $XDG_DATA_HOME/<identifier> when XDG_DATA_HOME is
// absolute, else $HOME/.local/share/<identifier>; none when neither can be used.
std::optional<std::filesystem::path> resolve_app_data_dir(const EnvLookup& env);

}  // namespace koravent
