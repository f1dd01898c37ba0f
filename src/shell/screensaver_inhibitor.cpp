#include "shell/screensaver_inhibitor.h"

#include <gio/gio.h>

#include <optional>

namespace koravent::shell {

struct ScreenSaverInhibitor::State {
  bool wanted = false;
  bool pending = false;  // an Inhibit call awaits its cookie
  std::optional<guint32> cookie;
  GDBusConnection* bus = nullptr;
};

namespace {

using State = ScreenSaverInhibitor::State;

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr int kTimeoutMs = 2000;

void uninhibit(State& state) {
  if (!state.cookie || state.bus == nullptr) return;
  g_dbus_connection_call(state.bus, kService, kPath, kService, "UnInhibit",
                         g_variant_new("(u)", *state.cookie), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kTimeoutMs, nullptr, nullptr, nullptr);
  state.cookie.reset();
}

void on_inhibit_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(data));
  State& state = **holder;
  state.pending = false;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    // No screensaver service on this desktop: nothing to keep away.
    g_error_free(error);
    return;
  }
  guint32 cookie = 0;
  g_variant_get(reply, "(u)", &cookie);
  g_variant_unref(reply);
  state.cookie = cookie;
  // The last output window may have closed while the call was under way.
  if (!state.wanted) uninhibit(state);
}

void inhibit(const std::shared_ptr<State>& state) {
  if (state->bus == nullptr || state->pending || state->cookie) return;
  state->pending = true;
  g_dbus_connection_call(state->bus, kService, kPath, kService, "Inhibit",
                         g_variant_new("(ss)", "Koravent", "A stage display is showing"),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr,
                         on_inhibit_reply, new std::shared_ptr<State>(state));
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor() : state_(std::make_shared<State>()) {
  // Without an address GLib would try to launch a bus of its own; a machine without a session
  // bus has no screensaver to talk to.
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return;
  state_->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  state_->wanted = false;
  uninhibit(*state_);
  if (state_->bus != nullptr) {
    g_dbus_connection_flush_sync(state_->bus, nullptr, nullptr);
    g_object_unref(state_->bus);
    state_->bus = nullptr;
  }
}

void ScreenSaverInhibitor::set_inhibited(bool inhibited) {
  if (state_->wanted == inhibited) return;
  state_->wanted = inhibited;
  if (inhibited) {
    inhibit(state_);
  } else {
    uninhibit(*state_);
  }
}

}  // namespace koravent::shell
