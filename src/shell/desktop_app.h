#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "commands/dispatcher.h"
#include "config/asset_server.h"
#include "shell/app_window.h"
#include "shell/monitors.h"
#include "shell/page_call.h"
#include "shell/save_as_dialog.h"
#include "shell/screensaver_inhibitor.h"
#include "shell/window_options.h"

namespace koravent::lan_room {
class CollaborationHost;
}

namespace koravent::shell {

class Updater;

// Our small desktop framework: the shared web context, the windows, the page calls and the
// event loop. Everything here runs on the GTK main thread unless a method says otherwise.
class DesktopApp {
 public:
  struct Parts {
    std::optional<std::filesystem::path> data_dir;  // for the webview's storage; none: ephemeral
    bool automation = false;
    const config::AssetServer* assets = nullptr;
    const commands::Dispatcher* dispatcher = nullptr;
    lan_room::CollaborationHost* host = nullptr;
    MonitorSource monitors;
    // What a throw inside a page call becomes: a crash report and a fixed refusal.
    commands::PanicPolicy panic;
    // Answers the updater commands; none in tests that need no updates.
    Updater* updater = nullptr;
  };

  explicit DesktopApp(Parts parts);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Creates the main window, calls on_ready (the set-up hook) before any page call can be
  // served, shows the window and runs the event loop until an exit is requested. Then calls
  // on_exit (the exit event), closes every window and answers the exit code.
  int run(const WindowOptions& main_window, const std::function<void(DesktopApp&)>& on_ready,
          const std::function<void()>& on_exit);

  // Ends the event loop with this code. Safe from any thread.
  void request_exit(int code);
  // Ends the event loop; the caller starts the program again after the normal exit path.
  void request_restart();
  bool restart_requested() const { return restart_requested_; }

  Result<AppWindow*> open_window(const WindowOptions& options);
  AppWindow* window(const std::string& label) const;
  std::vector<std::string> window_labels() const;
  void close_window(const std::string& label);
  void present_main();

  // A page call from a window's bridge: framework commands ("window:close") are checked against
  // the window capability; the twenty application commands go to the dispatcher.
  void handle_page_call(const std::string& label, const std::string& command,
                        std::string arguments_json, PageReply reply);

  WebKitWebContext* web_context() const { return context_; }
  bool automation() const { return automation_; }
  const MonitorSource& monitors() const { return monitors_; }
  const std::optional<std::filesystem::path>& data_dir() const { return data_dir_; }
  SaveAsDialog& save_as_dialog() { return *save_as_; }

  // Restores "main" from the window-state file and saves it there at exit.
  void enable_window_state(const std::filesystem::path& data_dir);

 private:
  friend class AppWindow;
  void forget_window(const std::string& label);
  // Keeps the screensaver away while any output window exists.
  void update_screensaver();
  void window_close_requested(const std::string& label);
  void save_window_state();
  void route_page_call(const std::string& label, const std::string& command,
                       std::string arguments_json, const PageReply& reply);

  std::optional<std::filesystem::path> data_dir_;
  std::optional<std::filesystem::path> window_state_dir_;
  bool automation_ = false;
  const config::AssetServer* assets_ = nullptr;
  const commands::Dispatcher* dispatcher_ = nullptr;
  lan_room::CollaborationHost* host_ = nullptr;
  MonitorSource monitors_;
  commands::PanicPolicy panic_;
  Updater* updater_ = nullptr;

  WebKitWebContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  int exit_code_ = 0;
  bool restart_requested_ = false;
  bool exiting_ = false;
  std::map<std::string, std::unique_ptr<AppWindow>> windows_;
  std::unique_ptr<SaveAsDialog> save_as_;
  ScreenSaverInhibitor screensaver_;
};

}  // namespace koravent::shell
