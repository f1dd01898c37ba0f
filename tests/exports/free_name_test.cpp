/*
 * Checks how an export finds a free file name and writes into it. create_free_file tries the names
 * of candidate_name in order and gives one of three outcomes: CreatedFile, AllNamesTaken or
 * CreateFailed. A CreatedFile then goes to fill_new_file, which writes the content and answers
 * false on failure. The tests put obstacles into a temporary folder, run these steps and look at
 * what the folder holds afterwards.
 */
#include "exports/free_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "exports/export_fixture.h"

namespace koravent::exports::testing {
namespace {

namespace fs = std::filesystem;

TEST(FreeName, CandidateNames) {
  EXPECT_EQ(candidate_name("Koravent-quiz-report", "csv", 0), "Koravent-quiz-report.csv");
  // Number 0 stands for the plain name; from 1 on, the number goes in parentheses before the
  // extension.
  EXPECT_EQ(candidate_name("Koravent-quiz-report", "csv", 1), "Koravent-quiz-report (1).csv");
  EXPECT_EQ(candidate_name("Koravent-backup", "json", 99), "Koravent-backup (99).json");
}

TEST(FreeName, TakesTheFirstNameNothingOccupies) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> occupy;
    std::string expected;
  };
  const std::string plain = "Koravent-activity-log.csv";
  const std::string one = "Koravent-activity-log (1).csv";
  const std::vector<Case> cases = {
      {"empty folder", [](const fs::path&) {}, plain},
      {"plain and (1) taken",
       [&](const fs::path& d) {
         write_text(d / plain, "a");
         write_text(d / one, "b");
       },
       "Koravent-activity-log (2).csv"},
      {"a gap is filled first", [&](const fs::path& d) { write_text(d / one, "b"); }, plain},
      {"a folder in the way", [&](const fs::path& d) { fs::create_directory(d / plain); }, one},
      {"a dangling link in the way",
       [&](const fs::path& d) { fs::create_symlink(d / "nowhere", d / plain); }, one},
      {"a link to a file in the way",
       [&](const fs::path& d) {
         write_text(d / "target", "keep");
         fs::create_symlink(d / "target", d / plain);
       },
       one},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is new for each row, so files left by one case cannot decide the next.
    TempFolder folder;
    c.occupy(folder.path());
    auto outcome = create_free_file(folder.path(), "Koravent-activity-log", "csv");
    ASSERT_TRUE(std::holds_alternative<CreatedFile>(outcome));
    auto created = std::get<CreatedFile>(outcome);
    EXPECT_EQ(created.path, folder.path() / c.expected);
    ASSERT_TRUE(fill_new_file(created, "new"));
    EXPECT_EQ(read_text(created.path), "new");
    // Nothing that was there is touched, and no link was followed.
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
    // Just one case makes this file; its text must survive, since writing through the link would
    // change it.
    if (fs::exists(folder.path() / "target"))
      EXPECT_EQ(read_text(folder.path() / "target"), "keep");
  }
}

TEST(FreeName, AllHundredNamesTakenCreatesNothing) {
  TempFolder folder;
  // 0 to 99 inclusive fills all 100 names, which is also the count expected afterwards.
  for (int n = 0; n <= 99; ++n) {
    write_text(folder.path() / candidate_name("Koravent-backup", "json", n), "old");
  }
  EXPECT_TRUE(std::holds_alternative<AllNamesTaken>(
      create_free_file(folder.path(), "Koravent-backup", "json")));
  EXPECT_EQ(names_in(folder.path()).size(), 100u);
}

TEST(FreeName, AFolderThatRefusesCreationIsAFailureNotATakenName) {
  // /proc/self takes no new files, even from root.
  EXPECT_TRUE(std::holds_alternative<CreateFailed>(create_free_file("/proc/self", "x", "csv")));
  TempFolder folder;
  EXPECT_TRUE(std::holds_alternative<CreateFailed>(
      create_free_file(folder.path() / "missing", "x", "csv")));
}

TEST(FreeName, AFailedWriteRemovesTheFileItCreated) {
  TempFolder folder;
  auto outcome = create_free_file(folder.path(), "Koravent-backup", "json");
  ASSERT_TRUE(std::holds_alternative<CreatedFile>(outcome));
  {
    // The 5,000-byte write passes the 1,000-byte limit; the inner scope lifts the limit before the
    // folder is read.
    FileSizeLimit limit(1000);
    EXPECT_FALSE(fill_new_file(std::get<CreatedFile>(outcome), std::string(5000, 'x')));
  }
  EXPECT_TRUE(names_in(folder.path()).empty());
}

}  // namespace
}  // namespace koravent::exports::testing
