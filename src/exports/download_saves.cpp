/*
 * Runs each save as a content check followed by one shared routine that finds the folder, claims a
 * free name and fills the new file. Content is refused before the folder is looked up, so a
 * rejected text leaves nothing in Downloads. Failures come back as fixed sentences, and the one
 * for a failed write travels in the target because it differs from save to save.
 */
#include "exports/download_saves.h"

#include <type_traits>

#include "desktop_common/downloads_folder.h"
#include "exports/backup_check.h"
#include "exports/free_name.h"
#include "exports/path_text.h"
#include "exports/report_checks.h"
#include "exports/sample_quiz.h"

namespace koravent::exports {
namespace {

// Holds views only, and `extension` may point into the caller's own text, so a target must not
// outlive the call that builds it.
struct DownloadTarget {
  std::string_view base;
  std::string_view extension;
  std::string_view write_failure;
};

// Steps 2 to 5, shared by all five saves once the content passed its test.
Result<std::string> save_to_downloads(const EnvLookup& env, const DownloadTarget& target,
                                      std::string_view bytes) {
  const auto folder = resolve_downloads_folder(env);
  if (!folder) return fail("Koravent could not locate the Downloads folder.");
  // The branch is chosen by type at compile time. Whatever is not one of the two failures is
  // treated as a created file, so a new alternative without a branch of its own would land in the
  // last one.
  return std::visit(
      [&](auto&& outcome) -> Result<std::string> {
        using Outcome = std::decay_t<decltype(outcome)>;
        if constexpr (std::is_same_v<Outcome, AllNamesTaken>) {
          return fail("Too many copies of this sample already exist in Downloads.");
        } else if constexpr (std::is_same_v<Outcome, CreateFailed>) {
          return fail(std::string(target.write_failure));
        } else {
          // Failing to fill the file gives the same sentence as failing to create it, so the
          // caller cannot tell the two apart.
          if (!fill_new_file(outcome, bytes)) return fail(std::string(target.write_failure));
          return path_text(outcome.path);
        }
      },
      create_free_file(*folder, target.base, target.extension));
}

}  // namespace

Result<std::string> save_quiz_report(const EnvLookup& env, std::string_view content) {
  if (!check_quiz_report_csv(content)) return fail("The quiz report is not valid.");
  return save_to_downloads(
      env, {"Koravent-quiz-report", "csv", "Koravent could not save the quiz report."}, content);
}

Result<std::string> save_activity_log(const EnvLookup& env, std::string_view content) {
  if (!check_activity_log_csv(content)) return fail("The activity report is not valid.");
  return save_to_downloads(
      env, {"Koravent-activity-log", "csv", "Koravent could not save the activity log."}, content);
}

Result<std::string> save_service_report(const EnvLookup& env, std::string_view content) {
  if (!check_service_report_csv(content)) return fail("The service report is not valid.");
  return save_to_downloads(
      env, {"Koravent-service-report", "csv", "Koravent could not save the service report."},
      content);
}

Result<std::string> save_koravent_backup(const EnvLookup& env, std::string_view content) {
  // The sense is opposite to the CSV checks: a value here means refusal, and its sentence is
  // passed on unchanged.
  if (auto refusal = check_backup_json(content)) return fail(std::string(*refusal));
  return save_to_downloads(
      env, {"Koravent-backup", "json", "Koravent could not save the backup in Downloads."},
      content);
}

Result<std::string> save_bundled_quiz_sample(const EnvLookup& env, const config::AssetTable& assets,
                                             std::string_view format) {
  // The format becomes the file's extension, so it is tested before a target is built from it.
  if (!is_sample_format(format)) return fail("Unsupported sample format.");
  const DownloadTarget target{"Koravent-sample-quiz", format,
                              "Koravent could not save the sample in Downloads."};
  // Fetched before the shared routine runs, so a missing sample does not leave an empty file
  // behind.
  const auto bytes = sample_quiz_bytes(assets, format);
  // A program built without its sample cannot write one; say so as a failed save.
  if (!bytes) return fail(std::string(target.write_failure));
  return save_to_downloads(env, target, *bytes);
}

}  // namespace koravent::exports
