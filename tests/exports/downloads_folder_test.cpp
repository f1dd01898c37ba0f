/*
 * Resolves the Downloads folder from made-up environments and compares the result with a folder
 * under a temporary root. XDG_DOWNLOAD_DIR comes first, then the user-dirs.dirs file in the
 * configuration folder, then Downloads under HOME. The first test covers that order and the
 * creation of a missing folder, the second the situations that give no folder, and the last a
 * symbolic link.
 */
#include "desktop_common/downloads_folder.h"

#include <gtest/gtest.h>

#include "exports/export_fixture.h"

namespace koravent::exports::testing {
namespace {

namespace fs = std::filesystem;

TEST(DownloadsFolder, ResolvesInTheOrderEnvironmentUserDirsHome) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg_download;
    std::optional<std::string> user_dirs;  // text of user-dirs.dirs, none: no file
    bool config_in_env;                    // XDG_CONFIG_HOME set, else $HOME/.config
    std::string expected;                  // relative to the temp root, "" for none
  };
  // Unusable values are skipped, not treated as errors. Of the lines First, Second and "relative"
  // the last is not absolute, so Second wins over First. The trailing slash of "@/elsewhere/" must
  // be gone from the result, because path comparison tells "elsewhere/" from "elsewhere".
  const std::vector<Case> cases = {
      {"absolute XDG_DOWNLOAD_DIR wins", "@/direct", "XDG_DOWNLOAD_DIR=\"$HOME/FromFile\"\n", true,
       "direct"},
      {"relative XDG_DOWNLOAD_DIR is ignored", "relative/dir",
       "XDG_DOWNLOAD_DIR=\"$HOME/FromFile\"\n", true, "home/FromFile"},
      {"user-dirs $HOME form", std::nullopt,
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
       true, "home/Téléchargements"},
      {"user-dirs absolute form, under $HOME/.config", std::nullopt,
       "XDG_DOWNLOAD_DIR=\"@/elsewhere/\"\n", false, "elsewhere"},
      {"last usable line wins", std::nullopt,
       "XDG_DOWNLOAD_DIR=\"$HOME/First\"\nXDG_DOWNLOAD_DIR=\"$HOME/Second\"\n"
       "XDG_DOWNLOAD_DIR=\"relative\"\n",
       true, "home/Second"},
      {"unusable line falls back to $HOME/Downloads", std::nullopt,
       "XDG_DOWNLOAD_DIR=\"~/Downloads\"\n", true, "home/Downloads"},
      {"no user-dirs file", std::nullopt, std::nullopt, true, "home/Downloads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    // "@" stands for the temporary root.
    const auto at = [&](std::string text) {
      if (auto mark = text.find('@'); mark != std::string::npos) {
        text.replace(mark, 1, root.path().string());
      }
      return text;
    };
    fs::create_directories(root.path() / "home" / ".config");
    // Both possible configuration folders exist in each case, so the environment alone decides
    // which is read.
    fs::create_directories(root.path() / "config");
    std::map<std::string, std::string> env{{"HOME", (root.path() / "home").string()}};
    if (c.config_in_env) env["XDG_CONFIG_HOME"] = (root.path() / "config").string();
    if (c.xdg_download) env["XDG_DOWNLOAD_DIR"] = at(*c.xdg_download);
    if (c.user_dirs) {
      const auto config = c.config_in_env ? root.path() / "config" : root.path() / "home/.config";
      write_text(config / "user-dirs.dirs", at(*c.user_dirs));
    }
    const auto resolved = resolve_downloads_folder(environment(env));
    ASSERT_TRUE(resolved.has_value());
    // The test creates none of the expected folders, so finding one below proves that resolving
    // made it.
    EXPECT_EQ(*resolved, root.path() / c.expected);
    // A missing folder is made, one level only.
    EXPECT_TRUE(fs::is_directory(*resolved));
  }
}

TEST(DownloadsFolder, NoneWhenNoUsableFolderResults) {
  TempFolder root;
  write_text(root.path() / "a-file", "x");
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
  };
  // The last case finds a user-dirs file through XDG_CONFIG_HOME, but its $HOME cannot be filled
  // in and there is no home for the fallback.
  const std::vector<Case> cases = {
      {"nothing set", {}},
      {"relative HOME", {{"HOME", "home"}}},
      {"a file in the way", {{"XDG_DOWNLOAD_DIR", (root.path() / "a-file").string()}}},
      {"parent missing: one mkdir only",
       {{"XDG_DOWNLOAD_DIR", (root.path() / "gone" / "Downloads").string()}}},
      {"$HOME line without a HOME", {{"XDG_CONFIG_HOME", root.path().string()}}},
  };
  // Must be written before the loop, because the last case reads it from the root.
  write_text(root.path() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(resolve_downloads_folder(environment(c.env)).has_value());
  }
  // A missing parent must stay missing: creating it would leave folders behind for a mistyped
  // setting.
  EXPECT_FALSE(fs::exists(root.path() / "gone"));
}

TEST(DownloadsFolder, ALinkToAFolderIsAFolder) {
  TempFolder root;
  fs::create_directories(root.path() / "real");
  fs::create_directory_symlink(root.path() / "real", root.path() / "link");
  const auto resolved = resolve_downloads_folder(
      environment({{"XDG_DOWNLOAD_DIR", (root.path() / "link").string()}}));
  ASSERT_TRUE(resolved.has_value());
  // The path is returned as configured, with the link kept and not replaced by its target.
  EXPECT_EQ(*resolved, root.path() / "link");
}

}  // namespace
}  // namespace koravent::exports::testing
