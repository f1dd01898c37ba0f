#pragma once

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/test_support.h"
#include "base/environment.h"

namespace koravent::exports::testing {

using app::testing::read_text;
using app::testing::TempFolder;
using app::testing::write_text;

// An environment of exactly these variables; nothing comes from the real one.
inline EnvLookup environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// A home with its own config folder and a Downloads folder given through XDG_DOWNLOAD_DIR.
struct TempHome {
  TempFolder root;
  std::filesystem::path home = root.path() / "home";
  std::filesystem::path config = root.path() / "config";
  std::filesystem::path downloads = root.path() / "Downloads";

  TempHome() {
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(downloads);
  }
  EnvLookup env() const {
    return environment({{"HOME", home.string()},
                        {"XDG_CONFIG_HOME", config.string()},
                        {"XDG_DATA_HOME", (root.path() / "data").string()},
                        {"XDG_DOWNLOAD_DIR", downloads.string()}});
  }
};

inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Lets writes of this process fail past `bytes` (EFBIG), as a full disk would, even for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

}  // namespace koravent::exports::testing
