/*
 * Creates each prefix of the path in turn, parents first: for /a/b it tries /, then /a, then /a/b.
 */
#include "app/data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace koravent::app {

bool create_data_folder(const std::filesystem::path& dir) {
  std::filesystem::path partial;
  for (const auto& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also reported for a plain file of that name, so only this check proves a directory.
  std::error_code error;
  return std::filesystem::is_directory(dir, error);
}

}  // namespace koravent::app
