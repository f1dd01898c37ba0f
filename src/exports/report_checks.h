#pragma once

#include <string_view>

namespace koravent::exports {

// Cheap byte-level tests that a text is the CSV report it claims to be; none splits rows.
bool check_quiz_report_csv(std::string_view content);
bool check_activity_log_csv(std::string_view content);
bool check_service_report_csv(std::string_view content);

inline constexpr std::size_t kQuizReportLimit = 3'000'000;
inline constexpr std::size_t kActivityLogLimit = 1'500'000;
inline constexpr std::size_t kServiceReportLimit = 2'000'000;

}  // namespace koravent::exports
