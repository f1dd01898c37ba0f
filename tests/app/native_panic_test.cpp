/*
 * Checks the text panic_detail takes from an exception and the reports written once
 * install_panic_hook has run. Failures caught by run_guarded let the process go on, while
 * std::terminate, including through an uncaught exception in a thread, writes a report and exits
 * with 101. The hook and its lifecycle belong to the whole process, so those cases run in child
 * processes and are judged by exit code, or by the file left in the folder.
 */
#include "app/native_panic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/crash_report_reader.h"
#include "app/lifecycle.h"
#include "app/test_support.h"

namespace koravent::app {
namespace {

using testing::read_text;
using testing::TempFolder;

struct DetailCase {
  const char* name;
  // May be null, which stands for a failure without an exception.
  std::exception_ptr failure;
  std::string expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const DetailCase& c, std::ostream* os) {
  *os << c.name;
}

// Neither a std::exception nor a string, so it carries no text to report.
struct NotAnException {};

class PanicDetail : public ::testing::TestWithParam<DetailCase> {};

TEST_P(PanicDetail, TakesTheTextTheFailureCarries) {
  EXPECT_EQ(panic_detail(GetParam().failure), GetParam().expected);
}

// Text comes from what() for standard exceptions and directly from a thrown std::string or C
// string. A number, another type or a null pointer gives the fixed text.
INSTANTIATE_TEST_SUITE_P(
    Table, PanicDetail,
    ::testing::Values(
        DetailCase{"std_exception", std::make_exception_ptr(std::runtime_error("disk gone")),
                   "disk gone"},
        DetailCase{"std_exception_subclass", std::make_exception_ptr(std::out_of_range("index 9")),
                   "index 9"},
        DetailCase{"std_string", std::make_exception_ptr(std::string("built text")), "built text"},
        DetailCase{"c_string", std::make_exception_ptr("constant text"), "constant text"},
        DetailCase{"number", std::make_exception_ptr(42), "Native application panic"},
        DetailCase{"other_type", std::make_exception_ptr(NotAnException{}),
                   "Native application panic"},
        DetailCase{"no_exception", std::exception_ptr(), "Native application panic"}),
    [](const auto& info) { return std::string(info.param.name); });

// The hook works on the process-wide lifecycle, so every case runs in a child process that
// exits 0 when all its checks pass and names the failed check otherwise.
[[noreturn]] void child_verdict(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "check failed: %s\n", what);
  // _exit does not flush stdio buffers. It also skips exit handlers and static destructors, so the
  // child ends without running the parent's cleanup.
  std::fflush(stderr);
  ::_exit(ok ? 0 : 1);
}

// Works in the child and in the parent, because the report is handed over as a file on disk.
std::optional<CrashReport> pending_in(const TempFolder& folder) {
  return read_crash_report(read_text(folder.path() / kPendingReportFile));
}

TEST(NativePanicDeathTest, GuardedFailureIsReportedOnlyOnceTheHookIsInstalled) {
  TempFolder folder;
  // Before the hook is installed, run_guarded catches the failure and returns false but writes
  // nothing. Afterwards both failing bodies run, since the first false lets || go on to the
  // second. The second report replaces the first, and its detail is redacted: "second pin=123456"
  // becomes "second [redacted]".
  EXPECT_EXIT(
      {
        if (!process_lifecycle().set_data_dir(folder.path())) child_verdict(false, "fresh folder");
        bool before = run_guarded([] { throw std::runtime_error("early"); });
        if (before || pending_in(folder)) child_verdict(false, "no report before install");
        install_panic_hook();
        if (!run_guarded([] {})) child_verdict(false, "a body that returns passes");
        if (pending_in(folder)) child_verdict(false, "no report without failure");
        bool failed = run_guarded([] { throw std::runtime_error("first"); }) ||
                      run_guarded([] { throw std::string("second pin=123456"); });
        auto report = pending_in(folder);
        child_verdict(!failed && report && report->summary == kNativePanicSummary &&
                          report->technical_detail == "second [redacted]",
                      "the later failure's report, redacted");
      },
      ::testing::ExitedWithCode(0), "");
}

// An exception that leaves a thread's function calls std::terminate, so join never returns and the
// hook ends the process with 101.
TEST(NativePanicDeathTest, UncaughtExceptionWritesTheReportAndExits101) {
  TempFolder folder;
  EXPECT_EXIT(
      {
        process_lifecycle().set_data_dir(folder.path());
        install_panic_hook();
        std::thread([] { throw std::runtime_error("worker failed"); }).join();
      },
      ::testing::ExitedWithCode(101), "");
  // Read in the parent: the child has ended, but the report it wrote in the shared folder is still
  // there.
  auto report = pending_in(folder);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->summary, "Koravent encountered a native application error.");
  EXPECT_EQ(report->technical_detail, "worker failed");
}

// No exception is active here, so the hook has no text to take and uses the same fixed detail as
// panic_detail for a null pointer.
TEST(NativePanicDeathTest, TerminateWithoutExceptionReportsTheFixedDetail) {
  TempFolder folder;
  EXPECT_EXIT(
      {
        process_lifecycle().set_data_dir(folder.path());
        install_panic_hook();
        std::terminate();
      },
      ::testing::ExitedWithCode(101), "");
  auto report = pending_in(folder);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->technical_detail, "Native application panic");
}

}  // namespace
}  // namespace koravent::app
