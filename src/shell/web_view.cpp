/*
 * Creates a web view with its context, content manager, settings and autoplay policy all passed at
 * construction, since WebKitGTK accepts several of these properties only then.
 */
#include "shell/web_view.h"

namespace koravent::shell {

WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                            WebKitSettings* settings, bool controlled_by_automation) {
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
      settings, "website-policies", policies, "is-controlled-by-automation",
      controlled_by_automation ? TRUE : FALSE, nullptr));
  // The view took its own reference to the policies, so the one from their creation is released
  // here.
  g_object_unref(policies);
  return view;
}

}  // namespace koravent::shell
