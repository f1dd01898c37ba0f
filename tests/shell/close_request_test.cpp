/*
 * Checks, as a table, how a close request is decided from the window's label and whether its page
 * listens.
 */
#include "shell/close_request.h"

#include <gtest/gtest.h>

namespace koravent::shell {
namespace {

// The label is compared exactly: "Main" with a capital counts as another window and simply closes,
// even with a listening page.
TEST(CloseRequest, OnlyTheMainWindowsPageDecides) {
  struct Case {
    const char* label;
    bool page_listens;
    CloseOutcome outcome;
  } cases[] = {
      {"main", true, CloseOutcome::AskPage},
      {"main", false, CloseOutcome::EndProgram},
      // Output windows close by themselves, whatever their page listens for.
      {"koravent-output-stage-display", true, CloseOutcome::CloseWindow},
      {"koravent-output-quiz", false, CloseOutcome::CloseWindow},
      {"Main", true, CloseOutcome::CloseWindow},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_close(c.label, c.page_listens), c.outcome)
        << c.label << " listening " << c.page_listens;
  }
}

}  // namespace
}  // namespace koravent::shell
