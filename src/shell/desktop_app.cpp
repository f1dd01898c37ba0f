/*
 * Owns the web context, the main loop and the windows by label, and ties page calls, closing and
 * window state together. A run opens the main window hidden, lets the set-up hook act, shows the
 * window and loops until an exit is requested; it then saves the state and tears the windows down.
 * Page calls are routed by name to the updater, the framework commands or the dispatcher, and get
 * their answer through a PageReply. Closing a window, ending the program and restarting meet in
 * request_exit, which stops the loop.
 */
#include "shell/desktop_app.h"

#include <glib/gstdio.h>

#include <algorithm>

#include "base/read_file.h"
#include "config/capability.h"
#include "config/identity.h"
#include "desktop_common/atomic_file.h"
#include "shell/asset_scheme.h"
#include "shell/automation.h"
#include "shell/close_request.h"
#include "shell/framework_commands.h"
#include "shell/one_save_as_per_window.h"
#include "shell/updater/updater_commands.h"
#include "shell/window_state.h"

namespace koravent::shell {
namespace {

constexpr std::string_view kOutputWindowPrefix = "koravent-output-";

// Injected as "app" into the commands of one call from one window.
class WindowAppHandle final : public commands::AppHandle {
 public:
  // Keeps a copy of the label but only a reference to the app, so a handle must not outlive the
  // app.
  WindowAppHandle(DesktopApp& app, std::string label) : app_(app), label_(std::move(label)) {}
  void request_exit() override { app_.request_exit(0); }
  std::string calling_window_label() const override { return label_; }
  SaveAsDialog& save_as_dialog() override { return app_.save_as_dialog(); }

 private:
  DesktopApp& app_;
  std::string label_;
};

WebKitWebsiteDataManager* make_data_manager(const std::optional<std::filesystem::path>& data_dir) {
  // Without a data folder the web data lives in memory only and is gone when the program ends.
  if (!data_dir) return webkit_website_data_manager_new_ephemeral();
  const auto folder = *data_dir / "webview";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // Local storage holds the operator's programmes and reports: keep it to this user.
  g_chmod(folder.c_str(), 0700);
  const auto cache = folder / "cache";
  return webkit_website_data_manager_new("base-data-directory", folder.c_str(),
                                         "base-cache-directory", cache.c_str(), nullptr);
}

// The rectangles are in GDK's application pixels, the same units GTK uses for window positions, so
// plan_restore can compare them; with no display the list is empty.
std::vector<ScreenRect> logical_monitor_rects() {
  std::vector<ScreenRect> rects;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return rects;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    rects.push_back(ScreenRect{area.x, area.y, area.width, area.height});
  }
  return rects;
}

}  // namespace

DesktopApp::DesktopApp(Parts parts)
    : data_dir_(std::move(parts.data_dir)),
      automation_(parts.automation),
      assets_(parts.assets),
      dispatcher_(parts.dispatcher),
      host_(parts.host),
      monitors_(std::move(parts.monitors)),
      panic_(std::move(parts.panic)),
      updater_(parts.updater) {
  // Reads the member, not parts.data_dir, which has already been moved from. The context takes its
  // own reference to the manager, so ours is dropped below.
  WebKitWebsiteDataManager* manager = make_data_manager(data_dir_);
  context_ = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager, nullptr));
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Needs the context made above, and comes before any window can load a page from the scheme.
  register_asset_scheme(context_, *assets_);
  if (automation_) enable_automation(*this);
  loop_ = g_main_loop_new(nullptr, FALSE);
  save_as_ = std::make_unique<OneSaveAsPerWindow>(std::make_unique<NativeSaveAsDialog>(*this));
}

DesktopApp::~DesktopApp() {
  // Members are destroyed only after this body, so the windows are cleared by hand before the loop
  // and the context are released.
  windows_.clear();
  g_main_loop_unref(loop_);
  g_object_unref(context_);
}

int DesktopApp::run(const WindowOptions& main_window,
                    const std::function<void(DesktopApp&)>& on_ready,
                    const std::function<void()>& on_exit) {
  // Opened hidden so that the hook can still restore size and position, as enable_window_state
  // does, before anything is seen.
  WindowOptions hidden = main_window;
  hidden.visible = false;
  auto created = open_window(hidden);
  if (created) {
    // The set-up hook runs before the loop can deliver the first page call.
    on_ready(*this);
    // Looked up again because the hook may have closed the window.
    if (auto* main = window(main_window.label)) {
      main->show();
      main->focus();
    }
    // An exit requested during the hook has already set exiting_; quitting a loop that isn't
    // running yet has no lasting effect, so the loop must not be entered.
    if (!exiting_) g_main_loop_run(loop_);
  }

  on_exit();
  // Reads the live main window, so it has to come before the windows are cleared.
  save_window_state();
  // From here on a further exit request changes neither the flag nor the exit code.
  exiting_ = true;
  windows_.clear();
  // Let WebKit finish tearing the views down before the process goes on.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return created ? exit_code_ : 101;
}

void DesktopApp::request_exit(int code) {
  struct Request {
    DesktopApp* app;
    int code;
  };
  // Runs at once on the thread that owns the main context and is queued to it from others, so
  // exiting_ and the exit code are changed there only. The request sits on the heap because it may
  // outlive this call. The first request wins: after code 0, a later code 3 is ignored.
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* request = static_cast<Request*>(data);
        if (!request->app->exiting_) {
          request->app->exiting_ = true;
          request->app->exit_code_ = request->code;
          g_main_loop_quit(request->app->loop_);
        }
        delete request;
        return G_SOURCE_REMOVE;
      },
      new Request{this, code});
}

void DesktopApp::request_restart() {
  // Set before the exit request, so the flag is already in place when the loop ends.
  restart_requested_ = true;
  request_exit(0);
}

Result<AppWindow*> DesktopApp::open_window(const WindowOptions& options) {
  // Labels are the keys of windows_, so a duplicate is refused before any native window is made.
  if (windows_.contains(options.label)) {
    return fail("a window with the label `" + options.label + "` already exists");
  }
  auto window = std::make_unique<AppWindow>(*this, options);
  // The map owns the window; the returned pointer is valid only until the window is closed or
  // forgotten.
  auto* raw = window.get();
  windows_.emplace(options.label, std::move(window));
  update_screensaver();
  return raw;
}

AppWindow* DesktopApp::window(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<std::string> DesktopApp::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

void DesktopApp::close_window(const std::string& label) {
  auto* target = window(label);
  // An unknown label counts as not listening: "main" then ends the program, and any other label
  // erases nothing.
  switch (decide_close(label, target != nullptr && target->page_listens(kCloseRequestedEvent))) {
    case CloseOutcome::AskPage:
      target->emit(std::string(kCloseRequestedEvent), "null");
      return;
    case CloseOutcome::EndProgram:
      // Closing the main window ends the program, every other window with it.
      request_exit(0);
      return;
    case CloseOutcome::CloseWindow:
      break;
  }
  windows_.erase(label);
  update_screensaver();
  // Covers the case where main has already left the map, so the loop does not run on without a
  // window.
  if (windows_.empty()) request_exit(0);
}

void DesktopApp::update_screensaver() {
  // Worked out afresh from the labels, so it must be called after a window is added or removed:
  // "koravent-output-1" in the map holds the screensaver off, and removing the last such window
  // lets it return.
  const bool output_shown = std::any_of(windows_.begin(), windows_.end(), [](const auto& entry) {
    return entry.first.starts_with(kOutputWindowPrefix);
  });
  screensaver_.set_inhibited(output_shown);
}

void DesktopApp::window_close_requested(const std::string& label) {
  close_window(label);
}

void DesktopApp::forget_window(const std::string& label) {
  // The widget is already being destroyed (by GTK itself); drop our record later, outside
  // the signal emission that announced it.
  struct Forget {
    DesktopApp* app;
    std::string label;
  };
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* forget = static_cast<Forget*>(data);
        // Erasing by label does no harm if close_window removed the entry in the meantime.
        forget->app->windows_.erase(forget->label);
        forget->app->update_screensaver();
        delete forget;
        return G_SOURCE_REMOVE;
      },
      new Forget{this, label});
}

void DesktopApp::present_main() {
  if (auto* main = window("main")) main->focus();
}

void DesktopApp::handle_page_call(const std::string& label, const std::string& command,
                                  std::string arguments_json, PageReply reply) {
  // Called from a WebKit signal: nothing may be thrown back into GLib.
  try {
    // The reply is passed by reference and not moved, so the handler below can still refuse the
    // call.
    route_page_call(label, command, std::move(arguments_json), reply);
  } catch (...) {
    // Reporting may itself throw; the inner try makes sure the page still gets its refusal.
    try {
      if (panic_.report) panic_.report(std::current_exception());
    } catch (...) {
    }
    reply.refuse(panic_.reply_text);
  }
}

void DesktopApp::route_page_call(const std::string& label, const std::string& command,
                                 std::string arguments_json, const PageReply& reply) {
  // A colon marks a built-in command such as window:close, which must be permitted for this window
  // before it is looked up; names without one go to the dispatcher.
  if (command.find(':') != std::string::npos) {
    if (!config::window_may_call(label, command)) {
      reply.refuse(command + " not allowed on window \"" + label + "\"");
      return;
    }
    // True means the updater took the command and the reply is its concern; otherwise the
    // framework commands get their turn.
    if (updater_ != nullptr &&
        run_updater_command(*this, *updater_, label, command, arguments_json, reply)) {
      return;
    }
    auto answer = run_framework_command(*this, label, command, arguments_json);
    if (!answer) {
      reply.refuse("command " + command + " not found");
    } else if (answer->ok()) {
      reply.succeed(answer->value());
    } else {
      reply.refuse(answer->error());
    }
    return;
  }

  // The handle carries the caller's label into the command. The callback holds its own copy of the
  // reply, so it does not depend on this stack frame.
  commands::Injection injection{std::make_shared<WindowAppHandle>(*this, label), host_};
  const bool handled = dispatcher_->dispatch(command, std::move(arguments_json),
                                             std::move(injection), [reply](commands::Reply answer) {
                                               if (answer.ok) {
                                                 reply.succeed(std::move(answer.payload));
                                               } else {
                                                 reply.refuse(std::move(answer.payload));
                                               }
                                             });
  if (!handled) reply.refuse("command " + command + " not found");
}

void DesktopApp::enable_window_state(const std::filesystem::path& data_dir) {
  // Stored before the early returns, so the state is saved at exit even when there was nothing to
  // restore.
  window_state_dir_ = data_dir;
  auto* main = window("main");
  if (main == nullptr) return;
  auto saved = parse_window_state(read_whole_file(data_dir / kWindowStateFile).value_or(""));
  auto entry = saved.find("main");
  if (entry == saved.end()) return;

  const auto restore = plan_restore(entry->second, logical_monitor_rects(), 1000, 700);
  GtkWindow* gtk = main->gtk_window();
  gtk_window_set_default_size(gtk, restore.width, restore.height);
  gtk_window_resize(gtk, restore.width, restore.height);
  if (restore.position) {
    // Clears any placement rule such as centring, which would compete with the move.
    gtk_window_set_position(gtk, GTK_WIN_POS_NONE);
    gtk_window_move(gtk, restore.position->first, restore.position->second);
  }
  if (restore.maximized) gtk_window_maximize(gtk);
  if (restore.fullscreen) gtk_window_fullscreen(gtk);
}

void DesktopApp::save_window_state() {
  if (!window_state_dir_) return;
  auto* main = window("main");
  if (main == nullptr) return;
  GtkWindow* gtk = main->gtk_window();
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk));
  // A window that was never realised has no GdkWindow and so no state worth saving.
  if (gdk == nullptr) return;

  WindowGeometry geometry;
  gtk_window_get_position(gtk, &geometry.x, &geometry.y);
  gtk_window_get_size(gtk, &geometry.width, &geometry.height);
  const auto state = gdk_window_get_state(gdk);
  geometry.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  geometry.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;

  const auto path = *window_state_dir_ / kWindowStateFile;
  // The file is read again so that entries under other labels survive; only "main" is replaced.
  auto windows = parse_window_state(read_whole_file(path).value_or(""));
  windows["main"] = geometry;
  write_file_atomically(path, serialize_window_state(windows));
}

}  // namespace koravent::shell
