/*
 * Puts an unpacked release in place and switches the install over to it. The archive goes into a
 * staging folder under versions/, is checked for its program, and is renamed to its version name.
 * After that the `current` link is replaced, and cleanup comes last, once the new version is in
 * use. Installs into one root must not overlap, because the cleanup also removes the temporary
 * entries of any other attempt.
 */
#include "shell/updater/version_install.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>

#include "desktop_common/flush_folder.h"
#include "shell/updater/archive_unpack.h"
#include "shell/updater/update_failures.h"

namespace koravent::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIncomingPrefix = ".incoming-";
constexpr std::string_view kNoProgram = "The update archive holds no Koravent program.";

// lstat does not follow links, so a symbolic link at this path does not count as the program, even
// if it leads to an executable.
bool is_executable_file(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

// The versions/ entry `current` names now, if it names one.
std::optional<fs::path> current_version_name(const InstallRoot& install) {
  std::error_code error;
  const auto target = fs::read_symlink(install.current(), error);
  if (error || target.empty()) return std::nullopt;
  // Only the last component is kept: a link to "versions/1.2.3" gives "1.2.3", which can be
  // compared with the folder names in versions/.
  return target.filename();
}

// Leaves versions/ with only `keep` and `previous`, and the root without leftovers.
void remove_others(const InstallRoot& install, const fs::path& keep,
                   const std::optional<fs::path>& previous) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(install.versions(), error)) {
    const auto name = entry.path().filename();
    if (name == keep || (previous && name == *previous)) continue;
    fs::remove_all(entry.path(), error);
  }
  for (const auto& entry : fs::directory_iterator(install.root, error)) {
    // This also catches the archive just installed when it was downloaded under such a name in the
    // root. It is already unpacked, and the later unlink by its owner then simply finds nothing.
    if (entry.path().filename().string().starts_with(kIncomingPrefix)) {
      fs::remove_all(entry.path(), error);
    }
  }
}

Result<Done> switch_current(const InstallRoot& install, const fs::path& version_name) {
  // symlink cannot replace an existing name, but rename can, in one step. The link is therefore
  // made under a temporary name first, so `current` is never absent in between.
  const auto link = install.root / incoming_name();
  // The target is relative to the root, so the link still holds if the whole install folder is
  // moved.
  if (::symlink((fs::path("versions") / version_name).c_str(), link.c_str()) != 0) {
    return fail(std::string(kUpdateWriteFailed));
  }
  if (::rename(link.c_str(), install.current().c_str()) != 0) {
    ::unlink(link.c_str());
    return fail(std::string(kUpdateWriteFailed));
  }
  flush_folder(install.root);
  return Done{};
}

}  // namespace

std::string incoming_name() {
  std::array<unsigned char, 8> random{};
  randombytes_buf(random.data(), random.size());
  // Eight bytes become 16 hexadecimal digits, plus one place for the terminating zero.
  std::array<char, 17> hex{};
  sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
  return std::string(kIncomingPrefix) + hex.data();
}

Result<Done> install_release(const InstallRoot& install, const fs::path& archive,
                             std::string_view version) {
  const fs::path version_name{std::string(version)};
  const auto previous = current_version_name(install);
  const auto destination = install.versions() / version_name;
  std::error_code error;
  // Already current and present, so the folder in use is left alone instead of being replaced
  // under a running program.
  if (previous == version_name && fs::exists(destination, error)) return Done{};

  // Staged inside versions/ because rename works only within one filesystem.
  const auto staging = install.versions() / incoming_name();
  fs::create_directories(staging, error);
  if (error) return fail(std::string(kUpdateWriteFailed));
  auto unpacked = unpack_release_archive(archive, staging);
  if (unpacked && !is_executable_file(staging / "bin" / "koravent")) {
    unpacked = fail(std::string(kNoProgram));
  }
  // A version folder left from an earlier install that is not in use gives way to this one.
  if (unpacked && fs::exists(destination, error)) fs::remove_all(destination, error);
  // `error` carries the outcome of the exists and remove_all calls above, so an old folder that
  // could not be cleared stops the rename.
  if (unpacked && (error || ::rename(staging.c_str(), destination.c_str()) != 0)) {
    unpacked = fail(std::string(kUpdateWriteFailed));
  }
  if (!unpacked) {
    fs::remove_all(staging, error);
    return unpacked;
  }

  // Flushed before the link is switched, so that the new folder's name is on its way to disk ahead
  // of the link that depends on it.
  flush_folder(install.versions());
  if (auto switched = switch_current(install, version_name); !switched) {
    fs::remove_all(destination, error);
    return switched;
  }
  remove_others(install, version_name, previous);
  return Done{};
}

}  // namespace koravent::shell
