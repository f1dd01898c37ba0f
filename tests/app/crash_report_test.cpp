/*
 * Checks how make_crash_report builds a report from two texts and a clock, and how that report
 * becomes JSON. The clock steps forward with each reading, so the expected ids and times also fix
 * the number and order of readings. Length cases pin the limits of 180 and 4000 characters and the
 * rule that the detail is redacted before it is cut. The last tests fix the exact file text and
 * read it back through read_crash_report, so writer and reader have to change together.
 */
#include "app/crash_report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/crash_report_reader.h"
#include "app/test_support.h"
#include "config/identity.h"

namespace koravent::app {
namespace {

using testing::at_millis;
using testing::stepping_clock;

const std::string kClef = "\xF0\x9D\x84\x9E";  // U+1D11E, outside the Basic Multilingual Plane

// Repeats a piece of several bytes, which the std::string(count, char) constructor cannot do. A
// count of zero gives an empty string.
std::string repeat(const std::string& piece, std::size_t count) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += piece;
  return out;
}

TEST(MakeCrashReport, TakesTwoClockReadingsAndTheBuildFacts) {
  auto report =
      make_crash_report("summary", "detail",
                        stepping_clock(at_millis(1'700'000'000'123), std::chrono::milliseconds(2)));
  // The first reading, ending in 123, goes into the id; the second, 2 ms later, becomes the time
  // and ends in 125. Swapping the two readings would break both checks.
  EXPECT_EQ(report.id, "crash-1700000000123");
  EXPECT_EQ(report.occurred_at_ms, 1'700'000'000'125u);
  EXPECT_EQ(report.app_version, std::string(config::kVersion));
  EXPECT_EQ(report.operating_system, "linux");
  EXPECT_EQ(report.summary, "summary");
  EXPECT_EQ(report.technical_detail, "detail");
}

// The time is unsigned, so -5000 has to be raised to zero; a plain conversion would wrap to a huge
// number.
TEST(MakeCrashReport, ClockBefore1970GivesZero) {
  auto report = make_crash_report("s", "d", stepping_clock(at_millis(-5000)));
  EXPECT_EQ(report.id, "crash-0");
  EXPECT_EQ(report.occurred_at_ms, 0u);
}

struct LengthCase {
  const char* name;
  std::string summary;
  std::string detail;
  std::string expected_summary;
  std::string expected_detail;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.name;
}

class CrashReportLengths : public ::testing::TestWithParam<LengthCase> {};

// Cut texts carry no ellipsis or other sign that something is missing.
TEST_P(CrashReportLengths, CutsWholeCharactersWithoutMarker) {
  auto report =
      make_crash_report(GetParam().summary, GetParam().detail, stepping_clock(at_millis(1)));
  EXPECT_EQ(report.summary, GetParam().expected_summary);
  EXPECT_EQ(report.technical_detail, GetParam().expected_detail);
}

// Limits count code points, not bytes or UTF-16 units. 179 letters and two clefs are 181
// characters, so one clef goes and 183 bytes stay. 4000 clefs fill 16000 bytes and still pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, CrashReportLengths,
    ::testing::Values(
        LengthCase{"exact_limits_unchanged", std::string(180, 's'), std::string(4000, 'x'),
                   std::string(180, 's'), std::string(4000, 'x')},
        LengthCase{"detail_5000_cut_to_4000", "s", std::string(5000, 'x'), "s",
                   std::string(4000, 'x')},
        LengthCase{"summary_outside_bmp", std::string(179, 's') + kClef + kClef, "d",
                   std::string(179, 's') + kClef, "d"},
        LengthCase{"summary_all_outside_bmp", repeat(kClef, 181), "d", repeat(kClef, 180), "d"},
        LengthCase{"detail_outside_bmp", "s", std::string(3999, 'x') + kClef + kClef, "s",
                   std::string(3999, 'x') + kClef},
        LengthCase{"detail_4000_outside_bmp_unchanged", "s", repeat(kClef, 4000), "s",
                   repeat(kClef, 4000)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeCrashReport, RedactsDetailBeforeCuttingIt) {
  // Cut first, the first hex digits of the token would survive; redacted first, they cannot.
  std::string detail = std::string(3990, 'x') + " 0123456789abcdef0123456789abcdef";
  // The 3990 letters, the space and the ten characters of "[redacted]" make 4001, so the cut at
  // 4000 takes only the closing bracket. Cut first, nine hex digits would be left, too few for the
  // redaction rule to match.
  auto report = make_crash_report("s", detail, stepping_clock(at_millis(1)));
  EXPECT_EQ(report.technical_detail, std::string(3990, 'x') + " [redacted");
}

// The same text goes into both fields, and only the detail changes. Callers must therefore keep
// secrets out of the summary themselves.
TEST(MakeCrashReport, LeavesSummaryUnredacted) {
  auto report = make_crash_report("pin=123456", "pin=123456", stepping_clock(at_millis(1)));
  EXPECT_EQ(report.summary, "pin=123456");
  EXPECT_EQ(report.technical_detail, "[redacted]");
}

// The detail mixes what JSON must escape (quote, backslash, line end, tab, two control characters)
// with what may stay as it is (slash, two-byte and four-byte characters).
CrashReport sample_report() {
  return CrashReport{"crash-1700000000123",
                     1700000000124,
                     "0.22.10",
                     "linux",
                     "The previous Koravent session ended unexpectedly.",
                     "line1\nline2 \"quoted\" back\\slash\ttab \x01\x1f /path \xC3\xA9 " + kClef};
}

TEST(CrashReportFileText, IsIndentedJsonWithoutFinalLineEnd) {
  EXPECT_EQ(crash_report_file_text(sample_report()),
            "{\n"
            "  \"id\": \"crash-1700000000123\",\n"
            "  \"occurredAtMs\": 1700000000124,\n"
            "  \"appVersion\": \"0.22.10\",\n"
            "  \"operatingSystem\": \"linux\",\n"
            "  \"summary\": \"The previous Koravent session ended unexpectedly.\",\n"
            "  \"technicalDetail\": \"line1\\nline2 \\\"quoted\\\" back\\\\slash\\ttab "
            "\\u0001\\u001f /path \xC3\xA9 \xF0\x9D\x84\x9E\"\n"
            "}");
}

TEST(CrashReportFileText, ReadsBackAsTheSameReport) {
  EXPECT_EQ(read_crash_report(crash_report_file_text(sample_report())), sample_report());
}

TEST(CrashReportJson, HasTheKeysInFieldOrder) {
  auto object = crash_report_json(sample_report());
  std::vector<std::string> keys;
  for (const auto& member : object) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "occurredAtMs", "appVersion", "operatingSystem",
                                            "summary", "technicalDetail"}));
  // Checks the stored kind as well as the value, because to_number would also convert a signed
  // integer.
  EXPECT_TRUE(object.at("occurredAtMs").is_uint64());
  EXPECT_EQ(object.at("occurredAtMs").to_number<std::uint64_t>(), 1700000000124u);
  EXPECT_EQ(object.at("technicalDetail").as_string(), sample_report().technical_detail);
}

}  // namespace
}  // namespace koravent::app
