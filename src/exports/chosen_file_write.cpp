#include "exports/chosen_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "desktop_common/atomic_file.h"
#include "desktop_common/write_all.h"
#include "exports/free_name.h"

namespace koravent::exports {

namespace {

// The file as it is, truncated and filled: the operator may write it but not its folder.
bool write_in_place(const std::filesystem::path& path, std::string_view bytes) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes);
  if (::close(fd) != 0 && errno != EINTR) ok = false;
  return ok;
}

}  // namespace

bool write_chosen_file(const std::filesystem::path& path, std::string_view bytes) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return fill_new_file(CreatedFile{path, fd}, bytes);
  if (errno != EEXIST) return false;

  struct stat old {};
  const bool had_mode = ::stat(path.c_str(), &old) == 0;
  switch (replace_file_atomically(path, bytes)) {
    case AtomicWrite::Done:
      // The temporary file is private (0600); the replaced report keeps the access it had.
      if (had_mode) ::chmod(path.c_str(), old.st_mode & 07777);
      return true;
    case AtomicWrite::Failed:
      return false;
    case AtomicWrite::NoTemporaryFile:
      return write_in_place(path, bytes);
  }
  return false;
}

}  // namespace koravent::exports
