#pragma once

#include <webkit2/webkit2.h>

namespace koravent::shell {

// The web view of every window, on the shared context. Media may start on its own, sound
// included: WebKit's default lets a video start only muted, which keeps a quiz's intro video
// with sound dark on stage.
WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                            WebKitSettings* settings, bool controlled_by_automation);

}  // namespace koravent::shell
