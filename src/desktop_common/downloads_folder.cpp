/*
 * Finds the Downloads folder in two stages. configured_folder() picks a path from the environment,
 * from user-dirs.dirs or from the home folder, without asking whether the folder exists;
 * resolve_downloads_folder() then checks that path on disk and makes it if needed. The first
 * source that gives a path decides: when that path proves unusable, the later sources are not
 * tried.
 */
#include "desktop_common/downloads_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace koravent {
namespace {

bool is_absolute(const std::optional<std::string>& value) {
  return value && !value->empty() && value->front() == '/';
}

std::string_view trim_left(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// One line of user-dirs.dirs: XDG_DOWNLOAD_DIR="$HOME/Downloads" or ="/absolute/path".
std::optional<std::filesystem::path> parse_line(std::string_view line,
                                                const std::optional<std::string>& home) {
  constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR";
  line = trim_left(line);
  // Comment lines and other keys end here; a longer key such as XDG_DOWNLOAD_DIRS fails at the '='
  // test below.
  if (!line.starts_with(kKey)) return std::nullopt;
  line = trim_left(line.substr(kKey.size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = trim_left(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  const auto close = line.find('"');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(0, close);

  std::string path;
  // Only a whole "$HOME" counts: with home "/home/u", "$HOME/Files/" becomes "/home/u/Files" once
  // the trailing slash is removed, while "$HOMES/x" is refused because its sixth character is not
  // '/'.
  if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/')) {
    if (!is_absolute(home)) return std::nullopt;
    path = *home + std::string(value.substr(5));
  } else if (value.starts_with('/')) {
    path = std::string(value);
  } else {
    return std::nullopt;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return std::filesystem::path(path);
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::filesystem::path> configured_folder(const EnvLookup& env) {
  if (auto direct = env("XDG_DOWNLOAD_DIR"); is_absolute(direct)) {
    return std::filesystem::path(*direct);
  }
  const auto home = env("HOME");
  std::filesystem::path config;
  // An absolute XDG_CONFIG_HOME replaces $HOME/.config altogether: if it holds no readable
  // user-dirs.dirs, the one under HOME is not looked for.
  if (auto xdg = env("XDG_CONFIG_HOME"); is_absolute(xdg)) {
    config = *xdg;
  } else if (is_absolute(home)) {
    config = std::filesystem::path(*home) / ".config";
  }
  if (!config.empty()) {
    if (auto text = read_file(config / "user-dirs.dirs")) {
      if (auto folder = download_dir_from_user_dirs(*text, home)) return folder;
    }
  }
  if (is_absolute(home)) return std::filesystem::path(*home) / "Downloads";
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> download_dir_from_user_dirs(
    std::string_view text, const std::optional<std::string>& home) {
  std::optional<std::filesystem::path> found;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (auto folder = parse_line(line, home)) found = std::move(folder);
    // A last line without a newline has been parsed by now. Going on would compute npos + 1, which
    // is 0, and loop for ever on the same text.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return found;
}

std::optional<std::filesystem::path> resolve_downloads_folder(const EnvLookup& env) {
  auto folder = configured_folder(env);
  if (!folder) return std::nullopt;
  struct stat info {};
  // stat() follows links, so a link to a folder is accepted; a plain file of that name gives none.
  if (::stat(folder->c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return folder;
    return std::nullopt;
  }
  // Only the last level is made: a folder whose parent is gone is a configuration to fix, not
  // a tree to invent.
  if (errno != ENOENT) return std::nullopt;
  if (::mkdir(folder->c_str(), 0755) == 0) return folder;
  // Another program may have made it in the meantime.
  if (errno == EEXIST && ::stat(folder->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return folder;
  }
  return std::nullopt;
}

}  // namespace koravent
