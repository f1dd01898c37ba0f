/*
 * Plays through runs of the program on one data folder and checks which files Lifecycle leaves
 * there. start_of_run takes a marker left by an earlier run as an unclean end, writes a report
 * unless a readable one is waiting, and then writes its own marker. A planned update restart
 * suppresses that report once. The stepping clock gives each reading its own millisecond, so
 * expected ids and times also show the order of the readings. Later tests cover the commands one
 * by one, including runs with no data folder or an unusable one.
 */
#include "app/lifecycle.h"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>
#include <filesystem>
#include <set>
#include <string>

#include "app/crash_report.h"
#include "app/crash_report_reader.h"
#include "app/test_support.h"

namespace koravent::app {
namespace {

namespace fs = std::filesystem;
using testing::at_millis;
using testing::read_text;
using testing::stepping_clock;
using testing::TempFolder;
using testing::write_text;

constexpr std::uint64_t kProcessId = 4242;

// Each start of the program is a new Lifecycle on the same folder; a killed run is one whose
// marker is never removed. The clock of start n begins at n seconds after the base time.
class MarkerSequence : public ::testing::Test {
 protected:
  // The counter rises before it is used, so the first start has process id 4243 and a clock that
  // begins at 1700000001000. The caller owns the result; dropping it leaves the marker in place,
  // which is how a killed run is played.
  std::unique_ptr<Lifecycle> start() {
    ++starts_;
    auto lifecycle = std::make_unique<Lifecycle>(stepping_clock(at_millis(kBase + 1000 * starts_)),
                                                 kProcessId + starts_);
    // The folder has to be known before start_of_run, which looks for the old marker and writes
    // the new one there.
    lifecycle->set_data_dir(folder_.path());
    lifecycle->start_of_run();
    return lifecycle;
  }

  fs::path file(std::string_view name) const { return folder_.path() / name; }
  bool has(std::string_view name) const { return fs::exists(file(name)); }
  // Empty when the pending file does not read as a report.
  std::optional<CrashReport> pending() const {
    return read_crash_report(read_text(file(kPendingReportFile)));
  }

  // Only the files this module writes: no temporary file is ever left behind.
  std::set<std::string> names() const {
    // A set, so the order in which the folder is listed does not matter.
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      out.insert(entry.path().filename().string());
    }
    return out;
  }

  static constexpr std::int64_t kBase = 1'700'000'000'000;
  TempFolder folder_;
  // Counts the starts within one test; gtest builds a new fixture, and so a new folder, for each
  // test.
  int starts_ = 0;
};

TEST_F(MarkerSequence, FirstStartWritesTheRunIdAsMarker) {
  auto run = start();
  // The id is the process id, a hyphen and the milliseconds of the first clock reading: 4242 + 1
  // and base + 1000.
  EXPECT_EQ(read_text(file(kRunMarkerFile)), "4243-1700000001000");
  EXPECT_EQ(run->app_run_id().value().as_string(), "4243-1700000001000");
  EXPECT_EQ(names(), std::set<std::string>{"run-in-progress"});
}

TEST_F(MarkerSequence, CleanQuitLeavesNothingToReport) {
  // Removing the marker is what makes an end clean; destroying the object does not do it.
  start()->remove_run_marker();
  EXPECT_FALSE(has(kRunMarkerFile));
  auto run = start();
  EXPECT_FALSE(has(kPendingReportFile));
  EXPECT_EQ(read_text(file(kRunMarkerFile)), "4244-1700000002000");
}

TEST_F(MarkerSequence, KilledRunIsReportedOnceAndThePendingReportIsKept) {
  // The returned object is destroyed at the end of this statement, with its marker still on disk.
  start();  // killed
  start();  // reports the first run, then is killed too
  // The second start read the clock for the report before making its run id.
  EXPECT_EQ(read_text(file(kPendingReportFile)),
            crash_report_file_text(CrashReport{"crash-1700000002000", 1700000002001, "0.22.10",
                                               "linux", std::string(kUncleanEndSummary),
                                               std::string(kUncleanEndDetail)}));
  // Readings 2000 and 2001 went into the report's id and time, so the run id gets 2002.
  EXPECT_EQ(read_text(file(kRunMarkerFile)), "4244-1700000002002");
  std::string first_report = read_text(file(kPendingReportFile));

  // The second run's marker is found here, but its report is not written because the first one is
  // still waiting.
  start();
  EXPECT_EQ(read_text(file(kPendingReportFile)), first_report);
  EXPECT_EQ(names(), (std::set<std::string>{"pending-crash-report.json", "run-in-progress"}));
}

TEST_F(MarkerSequence, PlannedUpdateRestartSuppressesExactlyOneReport) {
  auto run = start();
  ASSERT_TRUE(run->prepare_for_update_restart().ok());
  // The file holds the time of the request, one reading after the 1700000001000 used for the run
  // id.
  EXPECT_EQ(read_text(file(kUpdateRestartFile)), "1700000001001");
  run.reset();  // the installer ends the process

  // Finds both the old marker and the restart file: it writes no report and removes the restart
  // file, so the exemption cannot cover a later kill.
  start();
  EXPECT_FALSE(has(kPendingReportFile));
  EXPECT_FALSE(has(kUpdateRestartFile));

  start();  // the restarted run was killed: this one is reported again
  EXPECT_EQ(pending()->summary, kUncleanEndSummary);
}

// Cancelling removes the restart file, so the kill that follows is treated like any other unclean
// end.
TEST_F(MarkerSequence, CancelledRestartThenKillIsReported) {
  auto run = start();
  ASSERT_TRUE(run->prepare_for_update_restart().ok());
  ASSERT_TRUE(run->cancel_update_restart().ok());
  EXPECT_FALSE(has(kUpdateRestartFile));
  start();
  EXPECT_EQ(pending()->technical_detail, kUncleanEndDetail);
}

// Tries broken JSON, an object with a missing key and a time of the wrong type, and an empty file.
// None reads as a report, so none may block the new one.
TEST_F(MarkerSequence, UnreadablePendingReportIsReplacedByTheUncleanEndReport) {
  for (std::string corrupt : {"{not json", R"({"id":"crash-1","occurredAtMs":"1"})", ""}) {
    SCOPED_TRACE(corrupt);
    start();
    // From the second round on, the start above finds the marker of the round before and writes a
    // report itself, so the corrupt text has to be put in after it.
    write_text(file(kPendingReportFile), corrupt);
    start();
    ASSERT_TRUE(pending().has_value());
    EXPECT_EQ(pending()->summary, kUncleanEndSummary);
    fs::remove(file(kPendingReportFile));
  }
}

// Without a marker there is nothing to report, and start_of_run then leaves even an unreadable
// file untouched.
TEST_F(MarkerSequence, UnreadableReportStaysWhenThePreviousRunEndedCleanly) {
  start()->remove_run_marker();
  write_text(file(kPendingReportFile), "{not json");
  start();
  EXPECT_EQ(read_text(file(kPendingReportFile)), "{not json");
}

// Both the panic report and the marker are on disk at the next start. The report from the panic
// wins, as it says more than the general text about an unclean end.
TEST_F(MarkerSequence, PanicReportIsNeverReplacedAtStart) {
  auto run = start();
  run->write_crash_report("first", "boom");
  run.reset();  // killed after the panic
  start();
  EXPECT_EQ(pending()->summary, "first");
}

TEST(Lifecycle, LaterReportReplacesEarlierOne) {
  TempFolder folder;
  Lifecycle lifecycle(stepping_clock(at_millis(5)), kProcessId);
  lifecycle.set_data_dir(folder.path());
  lifecycle.write_crash_report("one", "first");
  lifecycle.write_crash_report("two", "second");
  auto reply = lifecycle.get_pending_crash_report();
  ASSERT_TRUE(reply.ok());
  // Each report takes two readings from the clock that began at 5: the first used 5 and 6, the
  // second 7 and 8. Hence crash-7 and a time of 8.
  EXPECT_EQ(boost::json::serialize(reply.value()),
            R"({"id":"crash-7","occurredAtMs":8,"appVersion":"0.22.10",)"
            R"("operatingSystem":"linux","summary":"two","technicalDetail":"second"})");
  // Reading does not consume the report.
  EXPECT_TRUE(fs::exists(folder.path() / kPendingReportFile));
}

// A missing file and an unreadable one give the same successful null reply, and the unreadable
// file is not deleted by the reading.
TEST(Lifecycle, PendingReportThatDoesNotReadIsNull) {
  TempFolder folder;
  Lifecycle lifecycle(stepping_clock(at_millis(5)), kProcessId);
  lifecycle.set_data_dir(folder.path());
  EXPECT_TRUE(lifecycle.get_pending_crash_report().value().is_null());
  write_text(folder.path() / kPendingReportFile, R"(["crash-1",-1,"v","linux","s","d"])");
  EXPECT_TRUE(lifecycle.get_pending_crash_report().value().is_null());
  EXPECT_TRUE(fs::exists(folder.path() / kPendingReportFile));
}

TEST(Lifecycle, DeletePendingReport) {
  TempFolder folder;
  Lifecycle lifecycle(stepping_clock(at_millis(5)), kProcessId);
  lifecycle.set_data_dir(folder.path());
  // A missing file counts as success, so the command can be repeated without harm.
  EXPECT_TRUE(lifecycle.delete_pending_crash_report().value().is_null());  // nothing there

  lifecycle.write_crash_report("s", "d");
  EXPECT_TRUE(lifecycle.delete_pending_crash_report().value().is_null());
  EXPECT_FALSE(fs::exists(folder.path() / kPendingReportFile));

  // Something that cannot be removed (root ignores permissions; a non-empty folder it cannot).
  fs::create_directories(folder.path() / kPendingReportFile / "inside");
  // The pending path is now a folder with another folder in it, which makes the removal fail for
  // every user.
  auto refused = lifecycle.delete_pending_crash_report();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Koravent could not delete the diagnostic report.");
}

TEST(Lifecycle, PrepareFailsWhenTheMarkerCannotBeWritten) {
  TempFolder folder;
  write_text(folder.path() / "plain-file", "x");
  Lifecycle lifecycle(stepping_clock(at_millis(5)), kProcessId);
  // The path leads through a regular file, so nothing can be created under it, even by root.
  lifecycle.set_data_dir(folder.path() / "plain-file" / "data");
  auto reply = lifecycle.prepare_for_update_restart();
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "Koravent could not prepare the update restart.");
  // The other file operations swallow the same error.
  lifecycle.start_of_run();
  lifecycle.write_crash_report("s", "d");
  lifecycle.remove_run_marker();
  // Of all these commands, only the preparation reports the failure. A restart without its marker
  // file would later be reported as an unclean end.
  EXPECT_TRUE(lifecycle.cancel_update_restart().ok());
  EXPECT_TRUE(lifecycle.get_pending_crash_report().value().is_null());
}

// With no folder set, the file operations do nothing and the queries answer null, but the run id
// is still available. Preparing a restart fails, since its marker has nowhere to go.
TEST(Lifecycle, CommandsWithoutDataFolder) {
  Lifecycle lifecycle(stepping_clock(at_millis(5)), kProcessId);
  lifecycle.start_of_run();
  lifecycle.write_crash_report("s", "d");
  lifecycle.remove_run_marker();
  EXPECT_FALSE(lifecycle.data_dir());
  EXPECT_TRUE(lifecycle.get_pending_crash_report().value().is_null());
  EXPECT_TRUE(lifecycle.delete_pending_crash_report().value().is_null());
  EXPECT_TRUE(lifecycle.cancel_update_restart().value().is_null());
  auto prepare = lifecycle.prepare_for_update_restart();
  ASSERT_FALSE(prepare.ok());
  EXPECT_EQ(prepare.error(), "Koravent could not prepare the update restart.");
  EXPECT_TRUE(lifecycle.app_run_id().ok());
}

TEST(Lifecycle, FallbackRunIdUsesNanosecondsAndStaysTheSame) {
  auto start =
      std::chrono::system_clock::time_point(std::chrono::nanoseconds(1'700'000'000'123'456'789));
  Lifecycle lifecycle(stepping_clock(start), kProcessId);
  // Asked for before any start_of_run, the id is made on the spot from nanoseconds instead of
  // milliseconds, and then kept. The second call would otherwise see a later clock reading.
  EXPECT_EQ(lifecycle.app_run_id().value().as_string(), "4242-1700000000123456789");
  EXPECT_EQ(lifecycle.app_run_id().value().as_string(), "4242-1700000000123456789");

  // A folder set late does not give the run a second id.
  TempFolder folder;
  lifecycle.set_data_dir(folder.path());
  lifecycle.start_of_run();
  // The marker takes over the id already handed out, so both name the same run.
  EXPECT_EQ(read_text(folder.path() / kRunMarkerFile), "4242-1700000000123456789");
}

TEST(Lifecycle, FallbackRunIdBefore1970) {
  Lifecycle lifecycle(stepping_clock(at_millis(-1)), kProcessId);
  // A time before 1970 becomes zero, as in crash reports.
  EXPECT_EQ(lifecycle.app_run_id().value().as_string(), "4242-0");
}

// Both objects share one process id, so only the clock tells them apart. The second finds the
// first one's marker and spends two readings on a report, so the ids are 4242-1000 and 4242-2002.
TEST(Lifecycle, RunIdDiffersAfterRestart) {
  TempFolder folder;
  Lifecycle first(stepping_clock(at_millis(1000)), kProcessId);
  first.set_data_dir(folder.path());
  first.start_of_run();
  Lifecycle second(stepping_clock(at_millis(2000)), kProcessId);
  second.set_data_dir(folder.path());
  second.start_of_run();
  EXPECT_NE(first.app_run_id().value(), second.app_run_id().value());
  EXPECT_EQ(second.app_run_id().value(), second.app_run_id().value());
}

TEST(Lifecycle, DataFolderIsSetOnce) {
  Lifecycle lifecycle(stepping_clock(at_millis(5)), kProcessId);
  EXPECT_TRUE(lifecycle.set_data_dir("/first"));
  // The second call is refused and changes nothing, so files of one run cannot end up in two
  // folders.
  EXPECT_FALSE(lifecycle.set_data_dir("/second"));
  EXPECT_EQ(lifecycle.data_dir(), fs::path("/first"));
}

}  // namespace
}  // namespace koravent::app
