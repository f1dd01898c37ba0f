#include "exports/report_checks.h"

#include <cstring>

namespace koravent::exports {
namespace {

bool holds_nul(std::string_view content) {
  return std::memchr(content.data(), '\0', content.size()) != nullptr;
}

// A bounded text without NUL bytes that begins with the report's own header bytes.
bool bounded_with_header(std::string_view content, std::size_t smallest, std::size_t largest,
                         std::string_view header) {
  if (content.size() < smallest || content.size() > largest) return false;
  if (holds_nul(content)) return false;
  return content.starts_with(header);
}

}  // namespace

bool check_quiz_report_csv(std::string_view content) {
  // The two markers are what the quiz page writes first and somewhere later.
  if (!bounded_with_header(content, 1, kQuizReportLimit, "\"Quiz\",")) return false;
  return content.find("\"ANSWER DETAILS\"") != std::string_view::npos;
}

bool check_activity_log_csv(std::string_view content) {
  return bounded_with_header(content, 16, kActivityLogLimit,
                             "\"Date and time\",\"Category\",\"Action\",\"Detail\",\"Actor\"");
}

bool check_service_report_csv(std::string_view content) {
  return bounded_with_header(content, 16, kServiceReportLimit,
                             "\"Event date\",\"Programme\",\"Item\",\"Status\"");
}

}  // namespace koravent::exports
