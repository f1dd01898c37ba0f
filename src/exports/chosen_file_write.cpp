#include "exports/chosen_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/atomic_file.h"
#include "exports/free_name.h"

namespace koravent::exports {

bool write_chosen_file(const std::filesystem::path& path, std::string_view bytes) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return fill_new_file(CreatedFile{path, fd}, bytes);
  if (errno != EEXIST) return false;

  struct stat old {};
  const bool had_mode = ::stat(path.c_str(), &old) == 0;
  if (!write_file_atomically(path, bytes)) return false;
  // The temporary file is private (0600); the replaced report keeps the access it had.
  if (had_mode) ::chmod(path.c_str(), old.st_mode & 07777);
  return true;
}

}  // namespace koravent::exports
