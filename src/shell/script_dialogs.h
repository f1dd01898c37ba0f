#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace koravent::shell {

// The pages' alert, confirm and prompt (and a leave-page question) in dialogs of our own,
// titled `title`: WebKit's own carry "JavaScript - " and the page's internal address. Each is
// answered without holding up the main loop; the page waits for the answer.
void title_script_dialogs(WebKitWebView* view, std::string_view title);

}  // namespace koravent::shell
