/*
 * Checks that create_data_folder makes each missing folder on the path with mode 0700, leaves an
 * existing folder's mode alone and returns false when a parent is a regular file.
 */
#include "app/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/test_support.h"

namespace koravent::app {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  // Keeps the permission, set-id and sticky bits and drops the file type bits, which would spoil
  // the comparison.
  return info.st_mode & 07777;
}

TEST(CreateDataFolder, CreatesMissingFoldersPrivate) {
  TempFolder folder;
  fs::path data = folder.path() / "share" / "com.dravemil.desktop";
  ASSERT_TRUE(create_data_folder(data));
  EXPECT_EQ(mode_of(folder.path() / "share"), 0700u);
  EXPECT_EQ(mode_of(data), 0700u);
}

TEST(CreateDataFolder, LeavesAnExistingFolderAsItIs) {
  TempFolder folder;
  fs::path data = folder.path() / "existing";
  ::mkdir(data.c_str(), 0755);
  ::chmod(data.c_str(), 0755);
  // The folder was given its mode with chmod too, since the umask can take bits away from the mode
  // passed to mkdir.
  ASSERT_TRUE(create_data_folder(data));
  EXPECT_EQ(mode_of(data), 0755u);
}

TEST(CreateDataFolder, FailsUnderARegularFile) {
  TempFolder folder;
  testing::write_text(folder.path() / "plain-file", "x");
  EXPECT_FALSE(create_data_folder(folder.path() / "plain-file" / "data"));
}

}  // namespace
}  // namespace koravent::app
