/*
 * Checks the two separate questions behind a framework call: whether a window label may call at
 * all, and whether the command itself is granted.
 */
#include "config/capability.h"

#include <gtest/gtest.h>

namespace koravent::config {
namespace {

TEST(Capability, OnlyTheFourLabelPatternsMayCallFrameworkCommands) {
  // "koravent-output-" is a prefix pattern that also accepts an empty remainder; the other labels
  // must match whole and in the same case.
  for (const char* label : {"main", "koravent-display", "stage-display",
                            "koravent-output-stage-display", "koravent-output-", "koravent-output-x"}) {
    EXPECT_TRUE(window_may_call(label, "window:close")) << label;
  }
  for (const char* label : {"quiz", "Main", "koravent-outputs", "stage-display-2", "", "koravent"}) {
    EXPECT_FALSE(window_may_call(label, "window:close")) << label;
    // app:version is a granted command, so this refusal comes from the label alone.
    EXPECT_FALSE(window_may_call(label, "app:version")) << label;
  }
}

TEST(Capability, GrantsTheListedCommandsOnly) {
  for (const char* command : {"window:close", "window:set_focus", "window:available_monitors",
                              "window:get_all_windows", "webview:create_webview_window",
                              "app:version", "process:restart", "updater:check"}) {
    EXPECT_TRUE(capability_grants(command)) << command;
  }
  // Grants are per command, not per group: process:restart is allowed while process:exit is not.
  for (const char* command : {"process:exit", "window:set_position", "fs:read_file",
                              "dialog:save", "window-state:save", "window:Close"}) {
    EXPECT_FALSE(capability_grants(command)) << command;
  }
}

}  // namespace
}  // namespace koravent::config
