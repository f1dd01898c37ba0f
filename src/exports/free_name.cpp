#include "exports/free_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "desktop_common/write_all.h"

namespace koravent::exports {

std::string candidate_name(std::string_view base, std::string_view extension, int n) {
  std::string name(base);
  if (n > 0) name += " (" + std::to_string(n) + ")";
  name += '.';
  name += extension;
  return name;
}

FreeNameOutcome create_free_file(const std::filesystem::path& folder, std::string_view base,
                                 std::string_view extension) {
  for (int n = 0; n <= 99; ++n) {
    auto path = folder / candidate_name(base, extension, n);
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return CreatedFile{std::move(path), fd};
    if (errno != EEXIST) return CreateFailed{};
  }
  return AllNamesTaken{};
}

bool fill_new_file(const CreatedFile& file, std::string_view bytes) {
  bool ok = write_all(file.fd, bytes);
  // close() can be the first to report a failed write-back; on Linux the descriptor is gone
  // even when it answers EINTR, so it is never closed twice.
  if (::close(file.fd) != 0 && errno != EINTR) ok = false;
  if (!ok) ::unlink(file.path.c_str());
  return ok;
}

}  // namespace koravent::exports
