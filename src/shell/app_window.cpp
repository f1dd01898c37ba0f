/*
 * Wraps one GTK window holding one WebKit view and connects its page to the app. The constructor
 * injects the bridge script, builds the view and window, attaches the signal handlers and then
 * starts the load. Page messages arrive in on_script_message and go to DesktopApp under the
 * window's label; events travel the other way through emit. Closing is a request that the app
 * decides, while destruction may start from GTK or from this object, and destroyed_ keeps the two
 * paths from running into each other. The signal handlers receive the AppWindow as a raw pointer,
 * so the destructor has to disconnect them.
 */
#include "shell/app_window.h"

#include "config/identity.h"
#include "shell/background_colour.h"
#include "shell/bridge_script.h"
#include "shell/desktop_app.h"
#include "shell/navigation_policy.h"
#include "shell/page_call.h"
#include "shell/script_dialogs.h"
#include "shell/web_view.h"

namespace koravent::shell {
namespace {

std::string js_text(JSCValue* value) {
  // The returned text belongs to the caller; it is copied and then released with g_free, which
  // accepts null.
  char* text = jsc_value_to_string(value);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

void open_externally(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    // A failed launch is dropped silently, but the GError still has to be freed.
    if (error != nullptr) g_error_free(error);
  }
}

}  // namespace

AppWindow::AppWindow(DesktopApp& app, const WindowOptions& options)
    : app_(app), label_(options.label) {
  content_ = webkit_user_content_manager_new();
  const std::string script = bridge_script(label_);
  // Injected at document start so that the bridge exists before the page's own scripts run, and
  // into the top frame alone so that embedded frames do not get it. The two null lists leave the
  // script unrestricted by address.
  WebKitUserScript* user_script = webkit_user_script_new(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
  const std::string handler(kBridgeHandler);
  // Connected before the handler is registered, so no message can arrive without a receiver. The
  // part after "::" is the signal's detail and must equal the registered name.
  g_signal_connect(content_, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_,
                                                                         handler.c_str(), nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Media may start without a click.
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  // Pages are drawn without accelerated compositing. Where GL is software (no GPU, as under
  // Xvfb) compositing tripled a stage display's processor time per frame, and every web process
  // kept its GL buffers: 130 MB more with the main window and one stage display.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  view_ = new_web_view(app.web_context(), content_, settings, app.automation());
  g_object_unref(settings);
  title_script_dialogs(view_, config::kProductName);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, options.title.c_str());
  // A window that may not be resized cannot grow to fill its monitor when made fullscreen.
  gtk_window_set_resizable(window_, options.resizable || options.fullscreen ? TRUE : FALSE);
  gtk_window_set_decorated(window_, options.decorations ? TRUE : FALSE);
  bool see_through = false;
  // Transparency needs both a visual with an alpha channel and a running compositor. The visual
  // has to be set before the window is realised, hence before show(). If either is lacking,
  // see_through stays false and apply_background() makes the colour opaque.
  if (options.transparent) {
    GdkScreen* screen = gtk_window_get_screen(window_);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    if (visual != nullptr && gdk_screen_is_composited(screen)) {
      gtk_widget_set_visual(GTK_WIDGET(window_), visual);
      gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
      see_through = true;
    }
  }
  apply_background(options, see_through);
  apply_geometry(options);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  // The handlers are in place before the load below, so the first navigation already passes
  // through on_decide_policy().
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  webkit_web_view_load_uri(view_, options.address.c_str());
  // The view is shown even when the window stays hidden, so a later show() needs to show just the
  // window.
  gtk_widget_show(GTK_WIDGET(view_));
  if (options.visible) show();
  if (options.fullscreen) make_fullscreen(options);
  // A hidden window is not focused, because gtk_window_present() would also show it.
  if (options.visible && options.focus) focus();
}

AppWindow::~AppWindow() {
  // When GTK has already destroyed the window, neither window_ nor view_ may be touched. Otherwise
  // the handlers are disconnected before the destroy, so that on_destroy() does not call back into
  // the app from within this destructor.
  if (!destroyed_) {
    destroyed_ = true;
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
  // content_ is held by its own reference and therefore outlives the window on both paths; that
  // reference is released last.
  g_signal_handlers_disconnect_by_data(content_, this);
  webkit_user_content_manager_unregister_script_message_handler(
      content_, std::string(kBridgeHandler).c_str());
  g_object_unref(content_);
}

void AppWindow::apply_geometry(const WindowOptions& options) {
  gtk_window_set_default_size(window_, options.width, options.height);
  // Either limit may be given alone, with 0 standing for the other: a min_width of 800 by itself
  // gives 800 by 0.
  if (options.min_width || options.min_height) {
    GdkGeometry hints{};
    hints.min_width = options.min_width.value_or(0);
    hints.min_height = options.min_height.value_or(0);
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  // A position counts when both coordinates are present, and then wins over centring; x alone is
  // ignored.
  if (options.x && options.y) {
    gtk_window_move(window_, *options.x, *options.y);
  } else if (options.centred) {
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  }
}

void AppWindow::apply_background(const WindowOptions& options, bool see_through) {
  // The option's colour comes first, then full transparency if that was asked for. With neither,
  // the view keeps its own background.
  std::optional<Rgba> colour;
  if (options.background_colour) colour = parse_background_colour(*options.background_colour);
  if (!colour && options.transparent) colour = Rgba{0, 0, 0, 0};
  if (!colour) return;
  // Without a compositor a see-through page would show whatever was drawn there before.
  if (!see_through) colour->alpha = 1;
  const GdkRGBA rgba{colour->red, colour->green, colour->blue, colour->alpha};
  webkit_web_view_set_background_color(view_, &rgba);
}

void AppWindow::make_fullscreen(const WindowOptions& options) {
  // Without a full position there is no monitor to aim at, and the choice is left to GTK and the
  // window manager.
  if (!options.x || !options.y) {
    gtk_window_fullscreen(window_);
    return;
  }
  // Placed and sized on the monitor first: without a window manager fullscreen does nothing,
  // and the window still covers its monitor.
  gtk_window_move(window_, *options.x, *options.y);
  gtk_window_resize(window_, options.width, options.height);
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  // The window's centre picks the monitor, not its corner. With x 1920, y 0 and a size of 1920 by
  // 1080 the point is (2880, 540), well inside a second monitor that starts at 1920.
  GdkMonitor* target = gdk_display_get_monitor_at_point(display, *options.x + options.width / 2,
                                                        *options.y + options.height / 2);
  // The fullscreen call takes a monitor's index rather than its object, so the index is searched
  // for.
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    if (gdk_display_get_monitor(display, i) == target) {
      gtk_window_fullscreen_on_monitor(window_, gtk_window_get_screen(window_), i);
      return;
    }
  }
  // Reached when no index matched, for instance because the display reports no monitors.
  gtk_window_fullscreen(window_);
}

void AppWindow::show() { gtk_widget_show(GTK_WIDGET(window_)); }

void AppWindow::focus() {
  gtk_window_present(window_);
  // Presenting raises the window; the view also needs the keyboard focus for keys to reach the
  // page.
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void AppWindow::emit(const std::string& event, const std::string& payload_json) {
  const std::string script = emit_script(event, payload_json);
  // A length of -1 means the script ends at its null byte. No callback is passed, so neither a
  // result nor a script error comes back to the caller.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void AppWindow::note_page_listener(const std::string& event, bool listening) {
  if (listening) {
    page_events_.insert(event);
  } else {
    page_events_.erase(event);
  }
}

void AppWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer self) {
  // The listeners of the previous document are gone with it.
  if (load_event == WEBKIT_LOAD_COMMITTED) static_cast<AppWindow*>(self)->page_events_.clear();
}

gboolean AppWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<AppWindow*>(self);
  // The app may destroy the window during this call, so nothing of it is read afterwards.
  window->app_.window_close_requested(window->label_);
  return TRUE;  // the app decides and destroys the window itself
}

void AppWindow::on_view_close(WebKitWebView*, gpointer self) {
  // window.close() from the page, or a driver closing the window: the same as the close
  // button, decided outside this signal because deciding may destroy the view.
  auto* window = static_cast<AppWindow*>(self);
  // Carries the app and a copy of the label instead of the window pointer, since the window may be
  // gone by the time the idle callback runs. The lookup by label then makes the request a no-op.
  struct Request {
    DesktopApp* app;
    std::string label;
  };
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* request = static_cast<Request*>(data);
        if (request->app->window(request->label) != nullptr) {
          request->app->window_close_requested(request->label);
        }
        // The callback owns the request and runs once: G_SOURCE_REMOVE takes it off the main loop.
        delete request;
        return G_SOURCE_REMOVE;
      },
      new Request{&window->app_, window->label_});
}

void AppWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<AppWindow*>(self);
  if (window->destroyed_) return;
  // Set before the app is told, so that if forgetting the window deletes this object, the
  // destructor does not destroy the GTK window again. Nothing of the object is read after the
  // call.
  window->destroyed_ = true;
  window->app_.forget_window(window->label_);
}

gboolean AppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // FALSE leaves other decisions, such as those on responses, to WebKit's default handling.
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  const auto verdict = classify_navigation(uri != nullptr ? uri : "");

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Pages open their own windows through the window command; links open in the browser.
    if (verdict == NavigationVerdict::OpenExternally) open_externally(uri);
    // Ignored whatever the verdict, so even an address allowed for navigation opens no new window
    // here.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  switch (verdict) {
    case NavigationVerdict::Allow:
      webkit_policy_decision_use(decision);
      break;
    case NavigationVerdict::OpenExternally:
      open_externally(uri);
      webkit_policy_decision_ignore(decision);
      break;
    case NavigationVerdict::Block:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

GtkWidget* AppWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // Null tells WebKit that no new view is provided, so the page's request for one comes to
  // nothing.
  return nullptr;
}

void AppWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                          gpointer) {
  // A crashed page would leave a blank window on stage: load it again.
  webkit_web_view_reload(view);
}

gboolean AppWindow::on_script_message(WebKitUserContentManager*, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer self) {
  auto* window = static_cast<AppWindow*>(self);
  PageReply answer(reply, jsc_value_get_context(message));

  // The bridge answers only pages of the app origin. The user script is injected into the top
  // frame only and the policy admits no frame of another origin.
  const char* current = webkit_web_view_get_uri(window->view_);
  if (current == nullptr || !is_app_origin(current) ||
      !jsc_value_is_array(message)) {
    answer.refuse("Koravent refused a request from outside the app.");
    return TRUE;
  }
  // An index past the end yields undefined, not null, so short arrays need no length check:
  // ["save"] gives the name "save" and the arguments "{}". A command that is not a string becomes
  // an empty name and is still passed on.
  JSCValue* command = jsc_value_object_get_property_at_index(message, 0);
  JSCValue* arguments = jsc_value_object_get_property_at_index(message, 1);
  std::string name = jsc_value_is_string(command) ? js_text(command) : std::string();
  std::string arguments_json = jsc_value_is_string(arguments) ? js_text(arguments) : "{}";
  // Both values are owned references, released once their texts have been copied.
  g_object_unref(command);
  g_object_unref(arguments);

  window->app_.handle_page_call(window->label_, name, std::move(arguments_json), answer);
  return TRUE;
}

}  // namespace koravent::shell
