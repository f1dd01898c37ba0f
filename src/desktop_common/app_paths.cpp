/*
 * Picks the data folder from the environment without creating it; an empty or relative variable
 * counts as unset.
 */
#include "desktop_common/app_paths.h"

#include "config/identity.h"

namespace koravent {

std::optional<std::filesystem::path> resolve_app_data_dir(const EnvLookup& env) {
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    return std::filesystem::path(*xdg) / config::kIdentifier;
  }
  // HOME=/home/u gives /home/u/.local/share/ followed by kIdentifier.
  if (auto home = env("HOME"); home && !home->empty() && home->front() == '/') {
    return std::filesystem::path(*home) / ".local" / "share" / config::kIdentifier;
  }
  return std::nullopt;
}

}  // namespace koravent
