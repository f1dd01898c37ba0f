#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "shell/window_options.h"

namespace koravent::shell {

class DesktopApp;

// One native window: a GtkWindow holding a WebKitWebView of the shared web context, with the
// page bridge injected and navigation kept inside the app origin.
class AppWindow {
 public:
  AppWindow(DesktopApp& app, const WindowOptions& options);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  const std::string& label() const { return label_; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* view() const { return view_; }

  void show();
  void focus();
  // Sends a native event to this window's page listeners.
  void emit(const std::string& event, const std::string& payload_json);
  // The events the page has listeners for, as its bridge reports them; a new document has none.
  void note_page_listener(const std::string& event, bool listening);
  bool page_listens(std::string_view event) const { return page_events_.contains(event); }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                   WebKitPolicyDecisionType, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue*,
                                    WebKitScriptMessageReply*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer self);

  void apply_geometry(const WindowOptions& options);
  void apply_background(const WindowOptions& options, bool see_through);
  void make_fullscreen(const WindowOptions& options);

  DesktopApp& app_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  bool destroyed_ = false;
  std::set<std::string, std::less<>> page_events_;
};

}  // namespace koravent::shell
