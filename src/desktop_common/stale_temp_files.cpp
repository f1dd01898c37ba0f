/*
 * Sweeps one folder for abandoned temporary files: an entry has to pass a name test, a file type
 * test and an age test, in that order, before it is unlinked. One that fails a test or cannot be
 * examined is skipped and the walk goes on.
 */
#include "desktop_common/stale_temp_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "desktop_common/atomic_file.h"

namespace koravent {
namespace {

std::chrono::system_clock::time_point changed_at(const struct stat& info) {
  const auto since_epoch =
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch));
}

}  // namespace

std::size_t remove_stale_temp_files(const std::filesystem::path& folder,
                                    std::chrono::system_clock::time_point now) {
  std::size_t removed = 0;
  std::error_code error;
  // Stepped with an error code: start-up never fails because of this folder.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const auto& path = entry->path();
    if (!is_atomic_write_temp_name(path.filename().string())) continue;
    struct stat info {};
    // lstat looks at a link itself, so a link with a matching name fails the regular file test.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // A change time ahead of `now` gives a negative age, so that file stays.
    if (now - changed_at(info) <= kStaleTempAge) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace koravent
