/*
 * Checks that saved window geometry survives writing and reading, that unusable text reads as no
 * windows, and that restoring fits a saved window to the monitors present and to a minimum size.
 */
#include "shell/window_state.h"

#include <gtest/gtest.h>

namespace koravent::shell {
namespace {

TEST(WindowState, CorruptFilesCountAsEmpty) {
  for (const char* text : {"", "{", "null", "[]", "{\"main\":5}",
                           "{\"main\":{\"x\":1,\"y\":2,\"width\":-3,\"height\":4}}",
                           "{\"main\":{\"x\":\"1\",\"y\":2,\"width\":3,\"height\":4}}"}) {
    EXPECT_TRUE(parse_window_state(text).empty()) << text;
  }
}

TEST(WindowState, RoundTrips) {
  // The four numbers differ and so do the two flags, so fields mixed up on the way would show.
  std::map<std::string, WindowGeometry> windows{{"main", {10, 20, 1300, 900, true, false}}};
  auto back = parse_window_state(serialize_window_state(windows));
  ASSERT_EQ(back.size(), 1u);
  const auto& main = back.at("main");
  EXPECT_EQ(main.x, 10);
  EXPECT_EQ(main.y, 20);
  EXPECT_EQ(main.width, 1300);
  EXPECT_EQ(main.height, 900);
  EXPECT_TRUE(main.maximized);
  EXPECT_FALSE(main.fullscreen);
}

TEST(WindowState, PositionOnNoMonitorIsDroppedSoTheWindowIsCentred) {
  // Side by side, the monitors cover x from 0 to 3200. A window at -1100 that is 1200 wide ends at
  // 100 and keeps its position; at -1190 it ends at 10, which is too little to reach it by.
  const std::vector<ScreenRect> monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    WindowGeometry saved;
    bool keeps_position;
  } cases[] = {
      {{100, 100, 1200, 800}, true},
      {{2000, 50, 1200, 800}, true},    // on the second monitor
      {{-1100, 0, 1200, 800}, true},    // mostly off the left edge, still reachable
      {{-1190, 0, 1200, 800}, false},   // only 10 pixels visible
      {{5000, 0, 1200, 800}, false},    // a monitor that was unplugged
      {{100, 3000, 1200, 800}, false},
  };
  for (const auto& c : cases) {
    // 1000 and 700 are the minimum width and height. An empty position leaves the placing to the
    // caller.
    auto restore = plan_restore(c.saved, monitors, 1000, 700);
    EXPECT_EQ(restore.position.has_value(), c.keeps_position) << c.saved.x << "," << c.saved.y;
  }
}

TEST(WindowState, SizeNeverBelowTheMinimum) {
  // Both sides are below the minimum, 400 under 1000 and 300 under 700, so each is raised on its
  // own.
  auto restore = plan_restore({0, 0, 400, 300}, {{0, 0, 1920, 1080}}, 1000, 700);
  EXPECT_EQ(restore.width, 1000);
  EXPECT_EQ(restore.height, 700);
}

}  // namespace
}  // namespace koravent::shell
