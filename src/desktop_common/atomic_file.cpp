#include "desktop_common/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "desktop_common/write_all.h"

namespace koravent {

namespace {

constexpr std::string_view kUniqueTail = "XXXXXX";

std::string temp_name_pattern(const std::filesystem::path& target) {
  return "." + target.filename().string() + "." + std::string(kUniqueTail);
}

bool fsync_retrying(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

AtomicWrite replace_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  if (!target.has_filename()) return AtomicWrite::Failed;
  // A unique name per call: the panic hook may write the same target from another thread.
  std::string temp = (target.parent_path() / temp_name_pattern(target)).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return AtomicWrite::NoTemporaryFile;
  bool ok = write_all(fd, bytes) && fsync_retrying(fd);
  // close() may report a delayed write error; EINTR still leaves the descriptor closed on Linux.
  if (::close(fd) != 0 && errno != EINTR) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return AtomicWrite::Done;
  ::unlink(temp.c_str());
  return AtomicWrite::Failed;
}

bool write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  return replace_file_atomically(target, bytes) == AtomicWrite::Done;
}

bool is_atomic_write_temp_name(std::string_view file_name) {
  // The dot, at least one character of the target's name, the dot and the unique tail.
  constexpr std::size_t tail = kUniqueTail.size();
  if (file_name.size() < 3 + tail || file_name.front() != '.') return false;
  if (file_name[file_name.size() - tail - 1] != '.') return false;
  const auto unique = file_name.substr(file_name.size() - tail);
  return std::all_of(unique.begin(), unique.end(), [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

}  // namespace koravent
