#pragma once

#include <filesystem>
#include <optional>

#include "base/environment.h"

namespace koravent::shell {

// The per-user install: ${XDG_DATA_HOME:-$HOME/.local/share}/koravent holding versions/<v>/ and
// the symlink `current` -> versions/<v>.
struct InstallRoot {
  std::filesystem::path root;

  std::filesystem::path versions() const { return root / "versions"; }
  std::filesystem::path current() const { return root / "current"; }
  std::filesystem::path current_executable() const { return current() / "bin" / "koravent"; }
};

// Where a per-user install would live; none when neither folder variable can be used.
std::optional<std::filesystem::path> install_root_path(const EnvLookup& env);

// The install this program runs from: its executable's real path is
// <root>/versions/<v>/bin/koravent, `current` resolves to that same file, and the user owns
// and may write <root>. None for anything else (a build tree, a system install): such a
// program cannot replace itself.
std::optional<InstallRoot> find_install_root(const std::filesystem::path& executable,
                                             const EnvLookup& env);

// The real path of the running executable.
std::filesystem::path running_executable();

}  // namespace koravent::shell
