/*
 * Builds crash reports and renders them as file text or as a JSON object for a reply. Both forms
 * spell the key names out by hand, and read_crash_report looks for the same names, so a renamed
 * key has to change in both forms and in the reader's table.
 */
#include "app/crash_report.h"

#include <boost/json/serialize.hpp>
#include <boost/json/string_view.hpp>

#include "app/detail_redaction.h"
#include "app/text_cut.h"
#include "config/identity.h"

namespace koravent::app {

CrashReport make_crash_report(std::string_view summary, std::string_view detail,
                              const SystemClock& clock) {
  CrashReport report;
  // The clock may move between the two readings: 1000 and then 1001 gives the id crash-1000 with
  // the time 1001, so neither value can be derived from the other.
  report.id = "crash-" + std::to_string(epoch_millis(clock()));
  report.occurred_at_ms = epoch_millis(clock());
  report.app_version = std::string(config::kVersion);
  report.operating_system = std::string(kOperatingSystem);
  report.summary = cut_to_scalars(summary, kSummaryMaxScalars);
  report.technical_detail = cut_to_scalars(redact_detail(detail), kTechnicalDetailMaxScalars);
  return report;
}

namespace {

// Serializing adds the quotes and escapes quotes and line breaks inside the text, which keeps the
// file valid JSON with one key per line.
std::string json_quoted(std::string_view text) {
  return boost::json::serialize(boost::json::string_view(text.data(), text.size()));
}

}  // namespace

std::string crash_report_file_text(const CrashReport& report) {
  std::string out = "{\n";
  out += "  \"id\": " + json_quoted(report.id) + ",\n";
  // Written without quotes, because the reader accepts this field only as an unsigned integer.
  out += "  \"occurredAtMs\": " + std::to_string(report.occurred_at_ms) + ",\n";
  out += "  \"appVersion\": " + json_quoted(report.app_version) + ",\n";
  out += "  \"operatingSystem\": " + json_quoted(report.operating_system) + ",\n";
  out += "  \"summary\": " + json_quoted(report.summary) + ",\n";
  out += "  \"technicalDetail\": " + json_quoted(report.technical_detail) + "\n";
  out += "}";
  return out;
}

boost::json::object crash_report_json(const CrashReport& report) {
  boost::json::object object;
  object["id"] = report.id;
  object["occurredAtMs"] = report.occurred_at_ms;
  object["appVersion"] = report.app_version;
  object["operatingSystem"] = report.operating_system;
  object["summary"] = report.summary;
  object["technicalDetail"] = report.technical_detail;
  return object;
}

}  // namespace koravent::app
