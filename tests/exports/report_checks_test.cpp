/*
 * Checks the byte-level rules a CSV report must meet to be accepted. The three checks take the
 * whole content as a string and answer yes or no: fixed header text at the very start, an
 * inclusive size limit, no NUL byte, and for the quiz also its answer title. Table rows pair a
 * content with the expected verdict, and the helpers build contents of an exact size around the
 * limits.
 */
#include "exports/report_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace koravent::exports {
namespace {

const std::string kQuizStart = "\"Quiz\",\"Bible night\"\r\n";
const std::string kAnswerTitle = "\"ANSWER DETAILS\"\r\n";
const std::string kActivityHeader =
    "\"Date and time\",\"Category\",\"Action\",\"Detail\",\"Actor\"";
const std::string kServiceHeader = "\"Event date\",\"Programme\",\"Item\",\"Status\"";

// The quiz markers with padding in between, to exactly `size` bytes.
std::string quiz_of_size(std::size_t size) {
  // The start has 22 bytes and the title 18, so a size of 100 gets 60 filler bytes; anything below
  // 40 would wrap the unsigned subtraction.
  std::string text = kQuizStart;
  text += std::string(size - kQuizStart.size() - kAnswerTitle.size(), 'x');
  return text + kAnswerTitle;
}

std::string padded(const std::string& start, std::size_t size) {
  return start + std::string(size - start.size(), ' ');
}

struct Case {
  const char* name;
  std::string content;
  bool accepted;
};

TEST(ReportChecks, QuizReport) {
  // Quoting and letter case count, and a byte-order mark already moves the header off byte 0. The
  // NUL is built as a one-character string because a plain literal would end at it and add
  // nothing.
  const std::vector<Case> cases = {
      {"the two markers alone", "\"Quiz\",\"ANSWER DETAILS\"", true},
      {"exactly 3,000,000 bytes", quiz_of_size(3'000'000), true},
      {"3,000,001 bytes", quiz_of_size(3'000'001), false},
      {"empty", "", false},
      {"byte-order mark first", "\xEF\xBB\xBF" + quiz_of_size(100), false},
      {"header cell unquoted", "Quiz," + kAnswerTitle, false},
      {"title unquoted", kQuizStart + "ANSWER DETAILS\r\n", false},
      {"title in lower case", kQuizStart + "\"answer details\"\r\n", false},
      {"a NUL byte", kQuizStart + std::string(1, '\0') + kAnswerTitle, false},
      {"shorter than the header", "\"Quiz\"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_quiz_report_csv(c.content), c.accepted) << c.name;
  }
}

TEST(ReportChecks, ActivityLog) {
  // Cutting one byte from the 52-byte header drops its closing quote, which is enough for refusal.
  const std::vector<Case> cases = {
      {"the header row alone (52 bytes)", kActivityHeader, true},
      {"51 bytes of the header", kActivityHeader.substr(0, 51), false},
      {"exactly 1,500,000 bytes", padded(kActivityHeader, 1'500'000), true},
      {"1,500,001 bytes", padded(kActivityHeader, 1'500'001), false},
      {"a NUL byte after the header", kActivityHeader + std::string(1, '\0'), false},
      {"another first cell", "\"Time\",\"Category\",\"Action\",\"Detail\",\"Actor\"   ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_activity_log_csv(c.content), c.accepted) << c.name;
  }
}

TEST(ReportChecks, ServiceReport) {
  // The page's own header goes on after these four cells, while the four alone pass too, so the
  // check cannot demand the later columns.
  const std::string page_csv = kServiceHeader +
                               ",\"Planned\",\"Actual\",\"Variance\"\r\n\"2024-05-05\",\"Morning\","
                               "\"Welcome\",\"completed\","
                               "\"5:00\",\"5:10\",\"+0:10\"";
  const std::vector<Case> cases = {
      {"the reports page's own CSV", page_csv, true},
      {"the 40-byte header alone", kServiceHeader, true},
      {"exactly 2,000,000 bytes", padded(kServiceHeader, 2'000'000), true},
      {"2,000,001 bytes", padded(kServiceHeader, 2'000'001), false},
      {"first cell other than Event date", "\"Date\",\"Programme\",\"Item\",\"Status\"", false},
      {"a NUL byte", kServiceHeader + std::string(1, '\0'), false},
      {"15 bytes", kServiceHeader.substr(0, 15), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_service_report_csv(c.content), c.accepted) << c.name;
  }
}

}  // namespace
}  // namespace koravent::exports
