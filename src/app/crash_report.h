#pragma once

#include <boost/json/object.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace koravent::app {

// The report of a native failure that the page shows once, fields in their stored order.
struct CrashReport {
  std::string id;
  std::uint64_t occurred_at_ms = 0;
  std::string app_version;
  std::string operating_system;
  std::string summary;
  std::string technical_detail;

  bool operator==(const CrashReport&) const = default;
};

inline constexpr std::size_t kSummaryMaxScalars = 180;
inline constexpr std::size_t kTechnicalDetailMaxScalars = 4000;

#ifdef _WIN32
inline constexpr std::string_view kOperatingSystem = "windows";
#else
inline constexpr std::string_view kOperatingSystem = "linux";
#endif

// Builds a report now: the id from one clock reading, occurredAtMs from a second one right
// after it. The detail is redacted before it is cut, so a cut never leaves half a secret.
CrashReport make_crash_report(std::string_view summary, std::string_view detail,
                              const SystemClock& clock);

// The file form: two-space indentation, one key per line, no line end after the closing brace.
std::string crash_report_file_text(const CrashReport& report);

// The reply form: the same keys in the same order.
boost::json::object crash_report_json(const CrashReport& report);

}  // namespace koravent::app
