/*
 * Checks `cut_to_scalars` against a table of inputs, each compared byte for byte with its expected
 * output. A `CutCase` carries the input, the limit and the result, and its name labels both the
 * generated test and any failure. The rows cover plain limits, multi-byte characters and malformed
 * UTF-8.
 */
#include "app/text_cut.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace koravent::app {
namespace {

struct CutCase {
  const char* name;
  std::string text;
  // Counted in characters, not bytes: with 2, "two_byte" keeps four of its six bytes.
  std::size_t max;
  std::string expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

// U+FFFD in UTF-8, expected in place of malformed input. One may stand for several bytes: the
// cut-off F0 9F 98 gives one, but ED A0 80 gives three, as A0 cannot follow ED.
const std::string kFffd = "\xEF\xBF\xBD";

class CutToScalars : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutToScalars, KeepsWholeCharacters) {
  EXPECT_EQ(cut_to_scalars(GetParam().text, GetParam().max), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutToScalars,
    ::testing::Values(
        CutCase{"shorter", "abc", 5, "abc"}, CutCase{"exact", "abcde", 5, "abcde"},
        CutCase{"longer", "abcdef", 5, "abcde"}, CutCase{"zero", "abc", 0, ""},
        CutCase{"empty", "", 3, ""},
        // é (2 bytes), € (3 bytes), 😀 (4 bytes, outside the Basic Multilingual Plane).
        CutCase{"two_byte", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
        CutCase{"three_byte", "\xE2\x82\xAC\xE2\x82\xAC", 1, "\xE2\x82\xAC"},
        CutCase{"outside_bmp", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80x", 2,
                "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        CutCase{"mixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", 4,
                "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        CutCase{"stray_continuation", "a\x80z", 3, "a" + kFffd + "z"},
        CutCase{"invalid_lead", "\xFF\xFEz", 3, kFffd + kFffd + "z"},
        CutCase{"truncated_at_end", "ab\xF0\x9F\x98", 5, "ab" + kFffd},
        CutCase{"truncated_before_ascii", "\xE2\x82z", 5, kFffd + "z"},
        CutCase{"overlong", "\xC0\xAF", 5, kFffd + kFffd},
        CutCase{"surrogate", "\xED\xA0\x80", 5, kFffd + kFffd + kFffd},
        CutCase{"above_unicode", "\xF4\x90\x80\x80", 1, kFffd},
        CutCase{"replacement_counts_once", "\xFF\xF0\x9F\x98\x80", 1, kFffd}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koravent::app
