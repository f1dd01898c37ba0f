/*
 * Hands a field table to the strict record reader and moves the values it returns into a
 * CrashReport.
 */
#include "app/crash_report_reader.h"

#include <array>

#include "desktop_common/strict_record.h"

namespace koravent::app {
namespace {

using Kind = RecordFieldKind;

// The values come back in this order and are picked by index below, so moving a row also means
// changing the indexes and the std::get types.
constexpr std::array<RecordField, 6> kFields{{
    {"id", Kind::Text},
    {"occurredAtMs", Kind::UnsignedInteger},
    {"appVersion", Kind::Text},
    {"operatingSystem", Kind::Text},
    {"summary", Kind::Text},
    {"technicalDetail", Kind::Text},
}};

// JSON's usual limit: a report holds no containers of its own.
constexpr std::size_t kMaxDepth = 32;

}  // namespace

std::optional<CrashReport> read_crash_report(std::string_view text) {
  auto values = read_strict_record(text, kFields, kMaxDepth);
  if (!values) return std::nullopt;
  auto& v = *values;
  return CrashReport{
      std::get<std::string>(std::move(v[0])), std::get<std::uint64_t>(v[1]),
      std::get<std::string>(std::move(v[2])), std::get<std::string>(std::move(v[3])),
      std::get<std::string>(std::move(v[4])), std::get<std::string>(std::move(v[5]))};
}

}  // namespace koravent::app
