/*
 * Reads a tar archive entry by entry with libarchive and writes its files and folders below a
 * target folder. An entry's name and type are checked before anything of it is written;
 * write_entry_file then copies the data that follows its header. Files are flushed as they are
 * written, the folders together at the end. The first failure ends the run and leaves earlier
 * entries in place.
 */
#include "shell/updater/archive_unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "desktop_common/flush_folder.h"
#include "desktop_common/write_all.h"
#include "shell/updater/update_failures.h"

namespace koravent::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUnreadable = "The update archive could not be unpacked.";
constexpr std::string_view kRefused = "The update archive holds entries Koravent does not accept.";

struct ArchiveCloser {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

// The entry's name relative to the target, or none when it may not be written there.
std::optional<fs::path> safe_relative_name(const char* raw) {
  if (raw == nullptr) return std::nullopt;
  std::string_view name(raw);
  if (name.empty() || name.front() == '/') return std::nullopt;
  fs::path relative;
  // Works on path parts: "./bin//koravent" becomes "bin/koravent", while "a/../b" is refused even
  // though it would stay inside. "./" gives an empty path, the target itself.
  for (const auto& part : fs::path(name)) {
    if (part == "..") return std::nullopt;
    if (part == "." || part.empty()) continue;
    relative /= part;
  }
  return relative;
}

bool write_entry_file(archive* reader, const fs::path& path, mode_t mode) {
  // O_EXCL makes an existing name fail, so an archive that holds the same file twice is not
  // unpacked.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  std::array<char, 64 * 1024> buffer{};
  bool written = true;
  while (written) {
    const la_ssize_t count = archive_read_data(reader, buffer.data(), buffer.size());
    if (count == 0) break;
    // A negative count is a read error and ends the loop as a failure.
    written = count > 0 && write_all(fd, std::string_view(buffer.data(), count));
  }
  written = written && ::fsync(fd) == 0;
  // close comes first in the condition so that the descriptor is released after a failed write
  // too.
  return ::close(fd) == 0 && written;
}

}  // namespace

Result<Done> unpack_release_archive(const fs::path& archive_path, const fs::path& target) {
  std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
  if (!reader) return fail(std::string(kUnreadable));
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_filename(reader.get(), archive_path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    return fail(std::string(kUnreadable));
  }

  // The target is entered here because the walk below stops before reaching it.
  std::set<fs::path> folders{target};
  archive_entry* entry = nullptr;
  while (true) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) return fail(std::string(kUnreadable));

    const auto name = safe_relative_name(archive_entry_pathname(entry));
    const auto type = archive_entry_filetype(entry);
    if (!name || archive_entry_hardlink(entry) != nullptr ||
        archive_entry_symlink(entry) != nullptr || (type != AE_IFREG && type != AE_IFDIR)) {
      return fail(std::string(kRefused));
    }
    const auto path = target / *name;
    const auto folder = type == AE_IFDIR ? path : path.parent_path();
    std::error_code error;
    // An existing folder is no error, so folder entries may be repeated or left out of the
    // archive.
    fs::create_directories(folder, error);
    if (error) return fail(std::string(kUpdateWriteFailed));
    // Each folder on the way is flushed once at the end, so its new names last.
    for (auto walk = folder; walk != target && walk.has_relative_path();
         walk = walk.parent_path()) {
      folders.insert(walk);
    }
    if (type == AE_IFREG) {
      // Drops group and other write and the set-id bits, and keeps the owner able to read and
      // write: 0777 becomes 0755, 0444 becomes 0644.
      const mode_t mode = (archive_entry_perm(entry) & 0755) | 0600;
      if (!write_entry_file(reader.get(), path, mode)) return fail(std::string(kUpdateWriteFailed));
    }
  }
  for (const auto& folder : folders) {
    if (!flush_folder(folder)) return fail(std::string(kUpdateWriteFailed));
  }
  return Done{};
}

}  // namespace koravent::shell
