#include "shell/web_view.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace koravent::shell {
namespace {

// A web view is a GTK widget, so it needs a display: the one of the session, else a private
// Xvfb that reports its display number on a pipe.
class WebViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv("DISPLAY") == nullptr) start_xvfb();
    ready_ = gtk_init_check(nullptr, nullptr);
  }

  static void TearDownTestSuite() {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      g_spawn_close_pid(xvfb_);
    }
  }

  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "no display and no Xvfb";
  }

 private:
  static void start_xvfb() {
    gchar* argv[] = {const_cast<gchar*>("Xvfb"), const_cast<gchar*>("-displayfd"),
                     const_cast<gchar*>("1"), const_cast<gchar*>("-nolisten"),
                     const_cast<gchar*>("tcp"), nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, argv, nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH |
                                                           G_SPAWN_STDERR_TO_DEV_NULL |
                                                           G_SPAWN_DO_NOT_REAP_CHILD),
                                  nullptr, nullptr, &xvfb_, nullptr, &out, nullptr, nullptr)) {
      return;
    }
    // Xvfb writes the number once it accepts clients; a bounded read of one short line.
    std::string number;
    char c = 0;
    while (number.size() < 8 && read(out, &c, 1) == 1 && c != '\n') number += c;
    close(out);
    if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  static inline bool ready_ = false;
  static inline GPid xvfb_ = 0;
};

TEST_F(WebViewTest, NewViewsLetMediaStartWithSound) {
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = webkit_settings_new();
  for (const bool automation : {false, true}) {
    WebKitWebView* view = new_web_view(context, content, settings, automation);
    g_object_ref_sink(view);
    WebKitWebsitePolicies* policies = webkit_web_view_get_website_policies(view);
    ASSERT_NE(policies, nullptr);
    EXPECT_EQ(webkit_website_policies_get_autoplay_policy(policies), WEBKIT_AUTOPLAY_ALLOW);
    EXPECT_EQ(webkit_web_view_get_context(view), context);
    EXPECT_EQ(webkit_web_view_get_settings(view), settings);
    EXPECT_EQ(webkit_web_view_is_controlled_by_automation(view), automation ? TRUE : FALSE);
    gtk_widget_destroy(GTK_WIDGET(view));
    g_object_unref(view);
  }
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);
}

}  // namespace
}  // namespace koravent::shell
