/*
 * Hooks a WebDriver session up to the running program. Once the context allows automation, its
 * start signal describes the application to the new session and connects a second handler, which
 * hands the driver the existing main view rather than making a new one. Both handlers carry a raw
 * app pointer, so the app must outlive the context's signals.
 */
#include "shell/automation.h"

#include <string>

#include "config/identity.h"
#include "shell/desktop_app.h"

namespace koravent::shell {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* app = static_cast<DesktopApp*>(data);
  // Looked up at request time because no window exists yet when automation is enabled; null means
  // there is no main window.
  auto* main = app->window("main");
  return main != nullptr ? main->view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  const std::string name(config::kProductName);
  webkit_application_info_set_name(info, name.c_str());
  // Parts the version text lacks stay 0: "1.4" would give 1, 4, 0.
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(std::string(config::kVersion).c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void enable_automation(DesktopApp& app) {
  webkit_web_context_set_automation_allowed(app.web_context(), TRUE);
  g_signal_connect(app.web_context(), "automation-started", G_CALLBACK(on_automation_started),
                   &app);
}

}  // namespace koravent::shell
