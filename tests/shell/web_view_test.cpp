/*
 * Creates one web view with automation and one without, and checks that both allow autoplay with
 * sound, use the context and settings they were given and report the requested automation state.
 * The two views share one context, content manager and settings, which the test releases at the
 * end.
 */
#include "shell/web_view.h"

#include <gtest/gtest.h>

#include "shell/gtk_display.h"

namespace koravent::shell {
namespace {

// A web view is a GTK widget, so it needs a display.
class WebViewTest : public GtkDisplayTest {};

TEST_F(WebViewTest, NewViewsLetMediaStartWithSound) {
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = webkit_settings_new();
  for (const bool automation : {false, true}) {
    WebKitWebView* view = new_web_view(context, content, settings, automation);
    // A new widget has a floating reference and no container takes it here, so the test claims it.
    g_object_ref_sink(view);
    WebKitWebsitePolicies* policies = webkit_web_view_get_website_policies(view);
    ASSERT_NE(policies, nullptr);
    EXPECT_EQ(webkit_website_policies_get_autoplay_policy(policies), WEBKIT_AUTOPLAY_ALLOW);
    EXPECT_EQ(webkit_web_view_get_context(view), context);
    EXPECT_EQ(webkit_web_view_get_settings(view), settings);
    EXPECT_EQ(webkit_web_view_is_controlled_by_automation(view), automation ? TRUE : FALSE);
    // Destroying takes the widget apart but our reference keeps its memory, so that is dropped
    // separately.
    gtk_widget_destroy(GTK_WIDGET(view));
    g_object_unref(view);
  }
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);
}

}  // namespace
}  // namespace koravent::shell
