/*
 * Checks the rules that keep pages inside the app. classify_navigation sorts an address into load,
 * hand to an outside program, or refuse; is_app_origin decides whom the bridge answers. For new
 * windows, is_app_relative accepts an address and app_address makes it a full one.
 */
#include "shell/navigation_policy.h"

#include <gtest/gtest.h>

namespace koravent::shell {
namespace {

TEST(NavigationPolicy, PagesNeverLeaveTheAppOrigin) {
  // The host must be exactly localhost, with no port or user part. Web addresses open outside,
  // while other schemes and text that does not parse are blocked.
  const std::pair<const char*, NavigationVerdict> cases[] = {
      {"koravent://localhost/index.html", NavigationVerdict::Allow},
      {"koravent://localhost/display?output=stage-display#dv=x", NavigationVerdict::Allow},
      {"koravent://localhost", NavigationVerdict::Allow},
      {"about:blank", NavigationVerdict::Allow},
      {"koravent://evil.example/index.html", NavigationVerdict::Block},
      {"koravent://localhost:8080/", NavigationVerdict::Block},
      {"koravent://user@localhost/", NavigationVerdict::Block},
      {"https://example.org/help", NavigationVerdict::OpenExternally},
      {"http://192.0.2.1/", NavigationVerdict::OpenExternally},
      {"file:///etc/passwd", NavigationVerdict::Block},
      {"javascript:alert(1)", NavigationVerdict::Block},
      {"data:text/html,<script>1</script>", NavigationVerdict::Block},
      {"ws://127.0.0.1:1/", NavigationVerdict::Block},
      {"not a uri", NavigationVerdict::Block},
  };
  for (const auto& [uri, verdict] : cases) {
    EXPECT_EQ(classify_navigation(uri), verdict) << uri;
  }
}

// Stricter than navigation: about:blank may load, yet the bridge does not answer it. The whole
// host is compared, so a longer name starting with localhost fails.
TEST(NavigationPolicy, TheBridgeAnswersOnlyTheAppOrigin) {
  EXPECT_TRUE(is_app_origin("koravent://localhost/settings"));
  EXPECT_FALSE(is_app_origin("about:blank"));
  EXPECT_FALSE(is_app_origin("https://localhost/"));
  EXPECT_FALSE(is_app_origin("koravent://localhost.evil/"));
}

TEST(NavigationPolicy, NewWindowsTakeOnlyAppRelativeAddresses) {
  for (const char* address : {"/display?output=stage-display", "index.html", "/quiz-display",
                              "display#dv=abc"}) {
    EXPECT_TRUE(is_app_relative(address)) << address;
  }
  // "//example.org/x" has no scheme but still names a host, and browsers can read backslashes as
  // slashes, so both are refused.
  for (const char* address : {"", "https://example.org/", "//example.org/x", "\\\\host\\x",
                              "koravent://localhost/display", "javascript:alert(1)",
                              "file:///tmp/x"}) {
    EXPECT_FALSE(is_app_relative(address)) << address;
  }
  // Both forms end up with a single slash after the host.
  EXPECT_EQ(app_address("/display?output=a"), "koravent://localhost/display?output=a");
  EXPECT_EQ(app_address("index.html"), "koravent://localhost/index.html");
}

}  // namespace
}  // namespace koravent::shell
