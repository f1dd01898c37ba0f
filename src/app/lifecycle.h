#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "commands/command.h"
#include "desktop_common/set_once.h"

namespace koravent::app {

// Files in the application data folder that tell the next start how this run ended.
inline constexpr std::string_view kRunMarkerFile = "run-in-progress";
inline constexpr std::string_view kUpdateRestartFile = "update-restart-planned";
inline constexpr std::string_view kPendingReportFile = "pending-crash-report.json";

inline constexpr std::string_view kUncleanEndSummary =
    "The previous Koravent session ended unexpectedly.";
inline constexpr std::string_view kUncleanEndDetail =
    "Unexpected process termination detected during the next launch.";

inline constexpr std::string_view kDeleteReportFailed =
    "Koravent could not delete the diagnostic report.";
inline constexpr std::string_view kPrepareRestartFailed =
    "Koravent could not prepare the update restart.";

// The run marker, crash reports and update-restart marker of one process, with the lifecycle
// page commands. Every file error is swallowed except where a command answers a failure text.
// Safe to use from several threads: the folder and run id are set-once cells and every file is
// replaced by rename.
class Lifecycle {
 public:
  Lifecycle(SystemClock clock, std::uint64_t process_id);

  // Sets the application data folder once; false when it was already set (the new one is
  // dropped).
  bool set_data_dir(std::filesystem::path dir);
  std::optional<std::filesystem::path> data_dir() const;

  // At start: drops the update-restart marker, reports an unclean end of the previous run
  // (unless a restart was planned or a readable report is still pending), then writes this
  // run's marker.
  void start_of_run();

  // Replaces the pending report; nothing happens while the folder is unset.
  void write_crash_report(std::string_view summary, std::string_view detail);

  void remove_run_marker();

  // Page command bodies.
  commands::CommandResult app_run_id();
  commands::CommandResult get_pending_crash_report();
  commands::CommandResult delete_pending_crash_report();
  commands::CommandResult prepare_for_update_restart();
  commands::CommandResult cancel_update_restart();

 private:
  std::optional<std::filesystem::path> file(std::string_view name) const;
  std::string new_run_id() const;
  std::string new_fallback_run_id() const;

  SystemClock clock_;
  std::uint64_t process_id_;
  SetOnce<std::filesystem::path> data_dir_slot_;
  SetOnce<std::string> run_id_;
};

// The process's own lifecycle: the real clock and this process's id.
Lifecycle& process_lifecycle();

}  // namespace koravent::app
