/*
 * Copies a file's bytes unchanged through a string stream; an empty file gives an empty string,
 * not nullopt.
 */
#include "base/read_file.h"

#include <fstream>
#include <sstream>

namespace koravent {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

}  // namespace koravent
