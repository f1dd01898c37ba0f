/*
 * Works out where a per-user install lives and whether a given executable runs from it. The folder
 * comes from the environment; find_install_root then compares real paths, the `current` link,
 * ownership and write access, and gives none at the first mismatch.
 */
#include "shell/updater/install_root.h"

#include <sys/stat.h>
#include <unistd.h>

namespace koravent::shell {

namespace fs = std::filesystem;

std::optional<fs::path> install_root_path(const EnvLookup& env) {
  // An empty or relative value is passed over, and HOME is tried next.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    return fs::path(*xdg) / "koravent";
  }
  if (auto home = env("HOME"); home && !home->empty() && home->front() == '/') {
    return fs::path(*home) / ".local" / "share" / "koravent";
  }
  return std::nullopt;
}

std::optional<InstallRoot> find_install_root(const fs::path& executable, const EnvLookup& env) {
  const auto path = install_root_path(env);
  if (!path) return std::nullopt;
  std::error_code error;
  // Both paths are resolved, so a symlink in the home folder's path does not spoil the comparison
  // below.
  const auto root = fs::canonical(*path, error);
  if (error) return std::nullopt;
  const auto real = fs::canonical(executable, error);
  if (error) return std::nullopt;

  // <root>/versions/<v>/bin/koravent, exactly.
  const auto version_dir = real.parent_path().parent_path();
  if (real.filename() != "koravent" || real.parent_path().filename() != "bin" ||
      version_dir.parent_path() != root / "versions") {
    return std::nullopt;
  }
  InstallRoot install{root};
  const auto current = fs::canonical(install.current_executable(), error);
  // A program still running from an older version after `current` has moved on gets none here.
  if (error || current != real) return std::nullopt;

  struct stat info {};
  if (::stat(root.c_str(), &info) != 0 || info.st_uid != ::geteuid() ||
      ::access(root.c_str(), W_OK) != 0) {
    return std::nullopt;
  }
  return install;
}

fs::path running_executable() {
  std::error_code error;
  auto path = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : path;
}

}  // namespace koravent::shell
