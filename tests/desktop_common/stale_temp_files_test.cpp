/*
 * Fills a temporary folder with files, a folder and a link of chosen names and ages, runs the
 * cleanup once and compares what is left with the table. The cases share one folder, so a wrong
 * removal shows up both in the returned count and under the entry's name. Ages are set against a
 * single time that is also passed to the cleanup, which makes the one-hour limit exact.
 */
#include "desktop_common/stale_temp_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/test_support.h"

namespace koravent {
namespace {

namespace fs = std::filesystem;
using app::testing::TempFolder;
using app::testing::write_text;
using std::chrono::hours;
using std::chrono::minutes;

enum class Thing { File, Folder, Link };

// Sets access and change time to the same moment, split into whole seconds and remaining
// nanoseconds. Without AT_SYMLINK_NOFOLLOW the call on a link would change its target's time and
// leave the link looking new.
void set_changed(const fs::path& path, std::chrono::system_clock::time_point when) {
  const auto since = when.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  const timespec at{
      static_cast<time_t>(seconds.count()),
      static_cast<long>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
  const timespec times[2] = {at, at};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(StaleTempFiles, RemovesOnlyTemporaryFilesOlderThanAnHour) {
  TempFolder folder;
  const auto now = std::chrono::system_clock::now();
  struct Case {
    const char* name;
    Thing thing;
    std::chrono::system_clock::duration age;
    bool removed;
  };
  // A removable name is a dot, a non-empty middle, another dot and six letters or digits. So
  // "..abcdef" fails on its empty middle, "abc12" on its length and "abc-12" on the hyphen. The
  // age must exceed one hour: 61 minutes goes, exactly one hour stays.
  const std::vector<Case> cases = {
      {".run-in-progress.a1B2c3", Thing::File, hours(2), true},
      {".pending-crash-report.json.Zx9Qw0", Thing::File, minutes(61), true},
      {"..window-state.json.abcDEF", Thing::File, hours(30), true},
      {".x.000000", Thing::File, hours(2), true},
      // Younger: a copy of the program may still be writing it.
      {".update-restart-planned.Qq1Ww2", Thing::File, minutes(59), false},
      {".run-in-progress.k3K3k3", Thing::File, hours(1), false},
      // Other names.
      {"run-in-progress", Thing::File, hours(2), false},
      {"pending-crash-report.json", Thing::File, hours(2), false},
      {".window-state.json", Thing::File, hours(2), false},
      {".run-in-progress.abc12", Thing::File, hours(2), false},
      {".run-in-progress.abc-12", Thing::File, hours(2), false},
      {"run-in-progress.abcdef", Thing::File, hours(2), false},
      {"..abcdef", Thing::File, hours(2), false},
      // Only regular files: a folder or a link of that shape is not ours.
      {".webview.abcdef", Thing::Folder, hours(2), false},
      {".link.abcdef", Thing::Link, hours(2), false},
  };
  const auto target = folder.path() / "target";
  write_text(target, "kept");
  // Old enough to be removed, so its name alone has to protect it.
  set_changed(target, now - hours(5));
  for (const auto& c : cases) {
    const auto path = folder.path() / c.name;
    switch (c.thing) {
      case Thing::File:
        write_text(path, "part of a write");
        break;
      case Thing::Folder:
        fs::create_directory(path);
        break;
      case Thing::Link:
        fs::create_symlink(target, path);
        break;
    }
    // Must come after the entry is made, since creating or writing it sets the time to the
    // present.
    set_changed(path, now - c.age);
  }
  // Only the folder itself is cleaned, not what lies below it.
  fs::create_directory(folder.path() / "webview");
  const auto below = folder.path() / "webview" / ".store.abcdef";
  write_text(below, "not ours");
  set_changed(below, now - hours(2));

  std::size_t expected_removed = 0;
  for (const auto& c : cases) expected_removed += c.removed ? 1 : 0;
  EXPECT_EQ(remove_stale_temp_files(folder.path(), now), expected_removed);
  for (const auto& c : cases) {
    // symlink_status looks at the link itself, where plain exists would follow it and report on
    // the target.
    EXPECT_EQ(!fs::exists(fs::symlink_status(folder.path() / c.name)), c.removed) << c.name;
  }
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(fs::exists(below));
}

TEST(StaleTempFiles, AMissingFolderIsNoError) {
  TempFolder folder;
  EXPECT_EQ(remove_stale_temp_files(folder.path() / "missing", std::chrono::system_clock::now()),
            0u);
}

}  // namespace
}  // namespace koravent
