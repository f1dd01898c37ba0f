/*
 * Opens the folder itself, since fsync needs a descriptor, and closes it even after a failed
 * flush; any failure returns false.
 */
#include "desktop_common/flush_folder.h"

#include <fcntl.h>
#include <unistd.h>

namespace koravent {

bool flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  return ::close(fd) == 0 && flushed;
}

}  // namespace koravent
