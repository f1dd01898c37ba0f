/*
 * Checks the conversion between GDK's screen coordinates and those pages see, in both directions,
 * along with two small text parsers. Pages have the primary monitor at the origin, whereas the
 * screen may place it elsewhere, and each monitor has its own scale. page_monitors goes from
 * screen to page, and screen_position goes back for a window a page places.
 */
#include "shell/monitor_layout.h"

#include <gtest/gtest.h>

#include "shell/background_colour.h"

namespace koravent::shell {
namespace {

// Puts the scale and the primary flag last, so that plain monitors can leave them out.
ScreenMonitor screen_monitor(int x, int y, int width, int height, int scale = 1,
                             bool primary = false) {
  return ScreenMonitor{"M", scale, x, y, width, height, primary};
}

struct PageCase {
  const char* name;
  std::vector<ScreenMonitor> screen;
  std::vector<std::array<int, 5>> expected;  // x, y, width, height, primary
};

// A position is multiplied by the monitor's own scale, then the primary's scaled origin is
// subtracted. The size is multiplied too: 1920 at scale 2 becomes 3840. With no primary flagged,
// the first monitor at (100, 50) is the origin, so x 900 becomes 800.
TEST(MonitorLayout, PagesSeeThePrimaryMonitorAtTheOriginInPhysicalPixels) {
  const std::vector<PageCase> cases{
      {"one monitor", {screen_monitor(0, 0, 1920, 1080, 1, true)}, {{0, 0, 1920, 1080, 1}}},
      {"primary on the right of the screen origin",
       {screen_monitor(0, 0, 1920, 1080), screen_monitor(1920, 0, 1920, 1080, 1, true)},
       {{-1920, 0, 1920, 1080, 0}, {0, 0, 1920, 1080, 1}}},
      {"a scale-2 primary and a monitor beside it",
       {screen_monitor(0, 0, 1920, 1080, 2, true), screen_monitor(1920, 0, 1280, 1024)},
       {{0, 0, 3840, 2160, 1}, {1920, 0, 1280, 1024, 0}}},
      {"no primary flagged: the first counts",
       {screen_monitor(100, 50, 800, 600), screen_monitor(900, 50, 800, 600)},
       {{0, 0, 800, 600, 1}, {800, 0, 800, 600, 0}}},
      {"no monitors", {}, {}},
  };
  for (const auto& c : cases) {
    const auto pages = page_monitors(c.screen);
    // Stops here on a different count, since the loop indexes both lists with i.
    ASSERT_EQ(pages.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const auto& e = c.expected[i];
      EXPECT_EQ((std::array<int, 5>{pages[i].x, pages[i].y, pages[i].width, pages[i].height,
                                    pages[i].primary ? 1 : 0}),
                e)
          << c.name << " monitor " << i;
    }
  }
}

// The point picks the monitor, and its offset inside that monitor is kept: 2900 is 20 past 2880,
// so it lands at 3840 + 20 = 3860. Off all monitors only the primary's origin is added: 9000 +
// 1920 = 10920.
TEST(MonitorLayout, WindowsPlacedByPagesLandOnTheirMonitor) {
  // Screen: an external monitor at GDK (0, 0), the primary at (1920, 0), a scale-2 one after.
  const std::vector<ScreenMonitor> screen{screen_monitor(0, 0, 1920, 1080),
                                          screen_monitor(1920, 0, 1920, 1080, 1, true),
                                          screen_monitor(3840, 0, 1280, 720, 2)};
  struct Case {
    const char* name;
    int x, y;
    ScreenPoint expected;
  } cases[] = {
      {"the primary's origin", 0, 0, {1920, 0}},
      {"the monitor left of the primary", -1920, 0, {0, 0}},
      // Its page position is 3840 × 2 − 1920 physical pixels, over its scale of 2.
      {"the scale-2 monitor", 2880, 0, {3840, 0}},
      {"a point inside the scale-2 monitor", 2900, 10, {3860, 10}},
      {"a point on no monitor moves with the primary", 9000, 9000, {10920, 9000}},
  };
  for (const auto& c : cases) {
    const auto placed = screen_position(c.x, c.y, screen);
    EXPECT_EQ(placed.x, c.expected.x) << c.name;
    EXPECT_EQ(placed.y, c.expected.y) << c.name;
  }
  // With no monitors the point comes back unchanged.
  EXPECT_EQ(screen_position(10, 20, {}).x, 10);
}

TEST(MonitorLayout, TestMonitorListsParse) {
  // Each entry is size, signed x and y, then an optional "*scale"; the first entry is the primary.
  const auto two = parse_monitor_list("1920x1080+0+0,1280x720-1280+0*2");
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_TRUE((*two)[0].primary);
  EXPECT_FALSE((*two)[1].primary);
  EXPECT_EQ((*two)[1].x, -1280);
  EXPECT_EQ((*two)[1].width, 1280);
  EXPECT_EQ((*two)[1].scale_factor, 2);
  // The whole text must fit the form: a trailing comma or space, a zero width or a scale of 9
  // refuses the list.
  for (const char* bad : {"", "1920x1080", "1920x1080+0", "1920x1080+0+0,", "0x1080+0+0",
                          "1920x1080+0+0*9", "axb+0+0", "1920x1080+0+0 "}) {
    EXPECT_FALSE(parse_monitor_list(bad)) << bad;
  }
}

TEST(BackgroundColour, ReadsSixAndEightDigitHex) {
  const auto clear = parse_background_colour("#00000000");
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->alpha, 0);
  const auto green = parse_background_colour("#07110b");
  ASSERT_TRUE(green);
  // Channels run from 0 to 1: 0x11 is 17, and 17 / 255 is about 0.067. Six digits mean full alpha.
  EXPECT_DOUBLE_EQ(green->green, 0x11 / 255.0);
  EXPECT_EQ(green->alpha, 1);
  // Covers a missing "#", five and seven digits, a letter outside hex, and a minus sign that a
  // number parser might accept.
  for (const char* bad : {"", "07110b", "#07110", "#07110bf", "#0g110b", "#-1110b"}) {
    EXPECT_FALSE(parse_background_colour(bad)) << bad;
  }
}

}  // namespace
}  // namespace koravent::shell
