/*
 * Feeds read_crash_report one text at a time and compares the answer with either a full report or
 * nullopt. The table starts with forms that must be accepted (any key order, indentation, an
 * array, unknown keys, escapes) and goes on to texts that must be refused whole, never read in
 * part. Most cases are variations of one good object, so an accepted case differs from a refused
 * one in a single detail.
 */
#include "app/crash_report_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace koravent::app {
namespace {

// The report that most accepted cases must give. The array form lists its values in this same
// member order.
const CrashReport kReport{"crash-7", 8, "0.22.10", "linux", "sum", "detail"};

// The six members of kReport with occurredAtMs written as given.
std::string object_with_millis(const std::string& millis) {
  // The argument goes in unquoted, as raw JSON: 8 makes a number, while "\"8\"" makes a string and
  // null makes a null.
  return R"({"id":"crash-7","occurredAtMs":)" + millis +
         R"(,"appVersion":"0.22.10","operatingSystem":"linux","summary":"sum","technicalDetail":"detail"})";
}

// Starts with {"id":"crash-7" and ends with the closing brace. Cases below edit the text by
// position, so changing either end changes what they test.
const std::string kGood = object_with_millis("8");

// One row of the table. The name also becomes part of the test name, so it must be unique and hold
// only letters, digits and underscores.
struct ReadCase {
  const char* name;
  std::string text;
  // Empty when the text must be refused.
  std::optional<CrashReport> expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadCrashReport : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCrashReport, AcceptsOnlyAWellFormedReport) {
  // Compares two optionals: they are equal when both are empty, or when both hold reports that
  // compare equal.
  EXPECT_EQ(read_crash_report(GetParam().text), GetParam().expected);
}

// The largest accepted time is 2^64 - 1; one more no longer fits and is refused, not wrapped. A
// time must be written as a plain whole number, so 8.0, 8e0 and -0 fail although their values are
// whole. Unknown keys may even repeat ("extra" appears twice), but a second "id" is refused.
// "trailing_comma" swaps the final brace for ",}", and "truncated" just drops it. "invalid_utf8"
// replaces the character at index 8, the r of crash-7, with a byte that cannot occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadCrashReport,
    ::testing::Values(
        ReadCase{"good_object", kGood, kReport},
        ReadCase{"other_key_order",
                 R"({"technicalDetail":"detail","summary":"sum","occurredAtMs":8,)"
                 R"("operatingSystem":"linux","appVersion":"0.22.10","id":"crash-7"})",
                 kReport},
        ReadCase{
            "indented_file_form",
            "{\n  \"id\": \"crash-7\",\n  \"occurredAtMs\": 8,\n  \"appVersion\": \"0.22.10\",\n"
            "  \"operatingSystem\": \"linux\",\n  \"summary\": \"sum\",\n"
            "  \"technicalDetail\": \"detail\"\n}",
            kReport},
        ReadCase{"array_form", R"(["crash-7",8,"0.22.10","linux","sum","detail"])", kReport},
        ReadCase{"white_space_around", " \t\r\n" + kGood + "\n\r\t ", kReport},
        ReadCase{"unknown_keys_ignored",
                 R"({"extra":{"a":[1,{"id":2}]},"id":"crash-7","more":null,"occurredAtMs":8,)"
                 R"("appVersion":"0.22.10","operatingSystem":"linux","summary":"sum",)"
                 R"("technicalDetail":"detail","extra":1.5})",
                 kReport},
        ReadCase{"escaped_strings", R"(["crash-7",8,"0.22.10","linux","s\u00e9\n","\ud834\udd1e"])",
                 CrashReport{"crash-7", 8, "0.22.10", "linux", "s\xC3\xA9\n", "\xF0\x9D\x84\x9E"}},
        ReadCase{
            "largest_millis", object_with_millis("18446744073709551615"),
            CrashReport{"crash-7", 18446744073709551615u, "0.22.10", "linux", "sum", "detail"}},
        ReadCase{"millis_as_string", object_with_millis("\"8\""), std::nullopt},
        ReadCase{"millis_negative", object_with_millis("-1"), std::nullopt},
        ReadCase{"millis_negative_zero", object_with_millis("-0"), std::nullopt},
        ReadCase{"millis_fraction", object_with_millis("8.5"), std::nullopt},
        ReadCase{"millis_whole_fraction", object_with_millis("8.0"), std::nullopt},
        ReadCase{"millis_exponent", object_with_millis("8e0"), std::nullopt},
        ReadCase{"millis_too_large", object_with_millis("18446744073709551616"), std::nullopt},
        ReadCase{"millis_null", object_with_millis("null"), std::nullopt},
        ReadCase{"summary_null",
                 R"({"id":"crash-7","occurredAtMs":8,"appVersion":"0.22.10",)"
                 R"("operatingSystem":"linux","summary":null,"technicalDetail":"detail"})",
                 std::nullopt},
        ReadCase{"id_as_object",
                 R"({"id":{},"occurredAtMs":8,"appVersion":"0.22.10",)"
                 R"("operatingSystem":"linux","summary":"sum","technicalDetail":"detail"})",
                 std::nullopt},
        ReadCase{"repeated_key",
                 R"({"id":"crash-7","occurredAtMs":8,"appVersion":"0.22.10","id":"crash-9",)"
                 R"("operatingSystem":"linux","summary":"sum","technicalDetail":"detail"})",
                 std::nullopt},
        ReadCase{"missing_key",
                 R"({"id":"crash-7","occurredAtMs":8,"appVersion":"0.22.10",)"
                 R"("operatingSystem":"linux","summary":"sum"})",
                 std::nullopt},
        ReadCase{"array_too_short", R"(["crash-7",8,"0.22.10","linux","sum"])", std::nullopt},
        ReadCase{"array_too_long", R"(["crash-7",8,"0.22.10","linux","sum","detail",1])",
                 std::nullopt},
        ReadCase{"array_wrong_type", R"([7,8,"0.22.10","linux","sum","detail"])", std::nullopt},
        ReadCase{"array_nested", R"(["crash-7",8,"0.22.10","linux","sum",["detail"]])",
                 std::nullopt},
        ReadCase{"trailing_garbage", kGood + " x", std::nullopt},
        ReadCase{"two_documents", kGood + kGood, std::nullopt},
        ReadCase{"trailing_comma", kGood.substr(0, kGood.size() - 1) + ",}", std::nullopt},
        ReadCase{"comment", "// report\n" + kGood, std::nullopt},
        ReadCase{"truncated", kGood.substr(0, kGood.size() - 1), std::nullopt},
        ReadCase{"not_json", "{not json", std::nullopt}, ReadCase{"empty", "", std::nullopt},
        ReadCase{"top_level_string", R"("crash-7")", std::nullopt},
        ReadCase{"invalid_utf8", object_with_millis("8").replace(8, 1, "\xFF"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koravent::app
