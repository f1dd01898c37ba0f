/*
 * Keeps small files in the data folder that show whether a run ended cleanly, and turns a run
 * marker left by the previous run into a crash report. The folder must be set before start_of_run,
 * which otherwise does nothing. A clean end has to call remove_run_marker, because a marker still
 * there at the next start counts as an unclean end.
 */
#include "app/lifecycle.h"

#include <unistd.h>

#include <boost/json/value.hpp>
#include <system_error>

#include "app/crash_report.h"
#include "app/crash_report_reader.h"
#include "base/read_file.h"
#include "desktop_common/atomic_file.h"

namespace koravent::app {

namespace fs = std::filesystem;

namespace {

// std::to_string takes no 128-bit values, so digits are split off from the lowest up: 120 builds
// "0", "20", "120".
std::string decimal(unsigned __int128 value) {
  if (value == 0) return "0";
  std::string digits;
  while (value > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  return digits;
}

std::optional<CrashReport> read_report_file(const fs::path& path) {
  auto text = read_whole_file(path);
  if (!text) return std::nullopt;
  return read_crash_report(*text);
}

void remove_ignoring_errors(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

Lifecycle::Lifecycle(SystemClock clock, std::uint64_t process_id)
    : clock_(std::move(clock)), process_id_(process_id) {}

bool Lifecycle::set_data_dir(fs::path dir) {
  return data_dir_slot_.set(std::move(dir));
}

std::optional<fs::path> Lifecycle::data_dir() const {
  return data_dir_slot_.get();
}

std::optional<fs::path> Lifecycle::file(std::string_view name) const {
  auto dir = data_dir_slot_.get();
  if (!dir) return std::nullopt;
  return *dir / name;
}

// Process 42 at 1000 ms gets "42-1000"; the fallback id has the same shape but counts nanoseconds.
std::string Lifecycle::new_run_id() const {
  return std::to_string(process_id_) + "-" + std::to_string(epoch_millis(clock_()));
}

std::string Lifecycle::new_fallback_run_id() const {
  return std::to_string(process_id_) + "-" + decimal(epoch_nanos(clock_()));
}

void Lifecycle::start_of_run() {
  auto dir = data_dir_slot_.get();
  if (!dir) return;
  std::error_code ignored;
  // Has to be read before the cancel below deletes the file, or a planned restart would be
  // reported as an unclean end.
  bool planned = fs::exists(*dir / kUpdateRestartFile, ignored);
  cancel_update_restart();
  // A report that no longer reads as one would never be shown, so it counts as absent and the
  // unclean end is reported over it.
  if (fs::exists(*dir / kRunMarkerFile, ignored) && !planned &&
      !read_report_file(*dir / kPendingReportFile)) {
    write_crash_report(kUncleanEndSummary, kUncleanEndDetail);
  }
  // If the page asked for the run id first, the fallback id is already set and is the one written
  // to the marker.
  std::string id = run_id_.get_or_init([this] { return new_run_id(); });
  // Comes last, because the check above must see the previous run's marker and not this one.
  write_file_atomically(*dir / kRunMarkerFile, id);
}

void Lifecycle::write_crash_report(std::string_view summary, std::string_view detail) {
  auto path = file(kPendingReportFile);
  if (!path) return;
  // The detail passes through make_crash_report, so the file receives it redacted and cut.
  write_file_atomically(*path, crash_report_file_text(make_crash_report(summary, detail, clock_)));
}

void Lifecycle::remove_run_marker() {
  if (auto path = file(kRunMarkerFile)) remove_ignoring_errors(*path);
}

commands::CommandResult Lifecycle::app_run_id() {
  return boost::json::value(run_id_.get_or_init([this] { return new_fallback_run_id(); }));
}

// Reading leaves the file in place; the report stays pending until it is deleted or replaced.
commands::CommandResult Lifecycle::get_pending_crash_report() {
  auto path = file(kPendingReportFile);
  if (!path) return boost::json::value(nullptr);
  auto report = read_report_file(*path);
  if (!report) return boost::json::value(nullptr);
  return boost::json::value(crash_report_json(*report));
}

commands::CommandResult Lifecycle::delete_pending_crash_report() {
  auto path = file(kPendingReportFile);
  if (!path) return boost::json::value(nullptr);
  std::error_code error;
  // remove() reports a missing file as success without an error.
  fs::remove(*path, error);
  if (error) return fail(std::string(kDeleteReportFailed));
  return boost::json::value(nullptr);
}

// An unset folder is a failure here, unlike in the other commands: without this file the next
// start could take the restart for a crash.
commands::CommandResult Lifecycle::prepare_for_update_restart() {
  auto path = file(kUpdateRestartFile);
  if (!path || !write_file_atomically(*path, std::to_string(epoch_millis(clock_())))) {
    return fail(std::string(kPrepareRestartFailed));
  }
  return boost::json::value(nullptr);
}

commands::CommandResult Lifecycle::cancel_update_restart() {
  if (auto path = file(kUpdateRestartFile)) remove_ignoring_errors(*path);
  return boost::json::value(nullptr);
}

// Built on the first call, which is also when the process id is read; later calls share the same
// object.
Lifecycle& process_lifecycle() {
  static Lifecycle lifecycle(real_system_clock(), static_cast<std::uint64_t>(::getpid()));
  return lifecycle;
}

}  // namespace koravent::app
