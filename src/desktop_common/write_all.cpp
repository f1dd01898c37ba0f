/*
 * Repeats the write until the view is empty: after 3 of 10 bytes went out, the next call offers
 * the other 7.
 */
#include "desktop_common/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace koravent {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace koravent
