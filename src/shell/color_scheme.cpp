/*
 * Follows the desktop's dark-mode setting from two sources, GSettings and the settings portal, and
 * writes the result to GTK. GSettings is read at once during construction; the portal is reached
 * asynchronously through the session bus, first subscribing to changes and then asking for the
 * current value. Each source stores its latest value in the shared State and calls apply, which
 * weighs both again. Callbacks hold a raw State pointer, so destruction cancels pending calls and
 * disconnects the handlers before the State is freed.
 */
#include "shell/color_scheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>

namespace koravent::shell {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearanceNamespace = "org.freedesktop.appearance";
constexpr const char* kColorSchemeKey = "color-scheme";
constexpr const char* kGnomeInterfaceSchema = "org.gnome.desktop.interface";
// A call that times out comes back as an error, which leaves the GSettings value in force.
constexpr int kPortalTimeoutMs = 3000;

}  // namespace

std::optional<ColorScheme> color_scheme_from_portal(GVariant* value) {
  if (value == nullptr) return std::nullopt;
  // Taking a reference of its own lets the loop release each layer the same way, without touching
  // the caller's value. A uint32 1 inside one more variant takes one round and gives prefer_dark.
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* unwrapped = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = unwrapped;
  }
  std::optional<ColorScheme> scheme;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    switch (g_variant_get_uint32(inner)) {
      case 0:
        scheme = ColorScheme::no_preference;
        break;
      case 1:
        scheme = ColorScheme::prefer_dark;
        break;
      case 2:
        scheme = ColorScheme::prefer_light;
        break;
      // Unknown numbers leave the result empty, and the portal callbacks then keep the value they
      // had.
      default:
        break;
    }
  }
  g_variant_unref(inner);
  return scheme;
}

std::optional<ColorScheme> color_scheme_from_gsettings(std::string_view value) {
  if (value == "default") return ColorScheme::no_preference;
  if (value == "prefer-dark") return ColorScheme::prefer_dark;
  if (value == "prefer-light") return ColorScheme::prefer_light;
  return std::nullopt;
}

std::optional<bool> prefer_dark_theme(const ColorSchemeSources& sources) {
  // A portal answer of no_preference still counts as an answer: with GSettings at prefer_dark the
  // result is false, not true.
  const auto& scheme = sources.portal ? sources.portal : sources.gsettings;
  if (!scheme) return std::nullopt;
  return *scheme == ColorScheme::prefer_dark;
}

// Shared by the callbacks below; the bus and settings pointers stay null when their source is not
// available, which the destructor checks.
struct DesktopColorScheme::State {
  ColorSchemeSources sources;
  GCancellable* cancellable = g_cancellable_new();
  GSettings* gnome_settings = nullptr;
  GDBusConnection* bus = nullptr;
  guint portal_subscription = 0;

  void apply() const {
    const auto prefer_dark = prefer_dark_theme(sources);
    GtkSettings* gtk_settings = gtk_settings_get_default();
    // With no known preference, or no default GtkSettings, GTK's property is left untouched.
    if (!prefer_dark || gtk_settings == nullptr) return;
    g_object_set(gtk_settings, "gtk-application-prefer-dark-theme", *prefer_dark ? TRUE : FALSE,
                 nullptr);
  }

  void read_gnome_settings() {
    gchar* value = g_settings_get_string(gnome_settings, kColorSchemeKey);
    // Overwrites the old value even when the new text is unknown, unlike the portal path, so an
    // unrecognised setting withdraws this source's opinion.
    sources.gsettings = color_scheme_from_gsettings(value);
    g_free(value);
  }
};

namespace {

using State = DesktopColorScheme::State;

// g_settings_new aborts the process for a schema that is not installed, and older GNOME
// schemas lack the key, so both are looked up first.
GSettings* gnome_interface_settings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  // TRUE also searches the parent schema sources, where system-wide schemas are found.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kGnomeInterfaceSchema, TRUE);
  if (schema == nullptr) return nullptr;
  GSettings* settings = nullptr;
  if (g_settings_schema_has_key(schema, kColorSchemeKey)) {
    settings = g_settings_new_full(schema, nullptr, nullptr);
  }
  // The settings object keeps its own reference to the schema, so this one can go in either case.
  g_settings_schema_unref(schema);
  return settings;
}

void on_gnome_setting_changed(GSettings*, gchar*, gpointer data) {
  auto* state = static_cast<State*>(data);
  state->read_gnome_settings();
  state->apply();
}

void on_portal_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar*, GVariant* parameters, gpointer data) {
  // g_variant_get requires a matching type, so a signal of another shape is dropped first.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* setting_namespace = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The "&s" strings point into parameters and must not be freed; the "v" value is a new
  // reference, released at the end.
  g_variant_get(parameters, "(&s&sv)", &setting_namespace, &key, &value);
  // The subscription filters on the namespace only, so other appearance keys arrive here too and
  // are skipped.
  if (g_strcmp0(setting_namespace, kAppearanceNamespace) == 0 &&
      g_strcmp0(key, kColorSchemeKey) == 0) {
    auto* state = static_cast<State*>(data);
    if (auto scheme = color_scheme_from_portal(value)) {
      state->sources.portal = scheme;
      state->apply();
    }
  }
  g_variant_unref(value);
}

void read_portal_setting(State* state, const char* method);

// Answers arrive on the main loop; a cancelled call means the state is already gone, so
// nothing of it may be touched before the error is checked.
void on_portal_reply(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const bool no_read_one = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    g_error_free(error);
    // Portals before version 2 only have Read, which wraps the value once more.
    if (!cancelled && no_read_one) read_portal_setting(static_cast<State*>(data), "Read");
    return;
  }
  // A reply means the call was not cancelled, so the state is still there.
  auto* state = static_cast<State*>(data);
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  if (auto scheme = color_scheme_from_portal(value)) {
    state->sources.portal = scheme;
    state->apply();
  }
  g_variant_unref(value);
  g_variant_unref(reply);
}

void read_portal_setting(State* state, const char* method) {
  // The cancellable ties the call to the state's lifetime, and the expected reply type makes GLib
  // report any other shape as an error, so on_portal_reply can unpack "(v)" directly.
  g_dbus_connection_call(state->bus, kPortalName, kPortalPath, kSettingsInterface, method,
                         g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs,
                         state->cancellable, on_portal_reply, state);
}

// Without an address GLib would start a bus of its own through dbus-launch; a desktop that
// has no session bus has no portal either.
bool session_bus_reachable() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
  // A bus socket in the user's runtime directory is found by GLib even when the environment
  // variable is unset.
  const std::string socket = std::string(g_get_user_runtime_dir()) + "/bus";
  return g_file_test(socket.c_str(), G_FILE_TEST_EXISTS);
}

// A cancelled request fails here too, so the state is only touched while it still exists.
void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    g_error_free(error);
    return;
  }
  auto* state = static_cast<State*>(data);
  // The reference returned by the finish call passes to the state; the destructor releases it.
  state->bus = bus;
  // Subscribing before the first read means a change made between the two is not missed.
  state->portal_subscription = g_dbus_connection_signal_subscribe(
      bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearanceNamespace,
      G_DBUS_SIGNAL_FLAGS_NONE, on_portal_setting_changed, state, nullptr);
  read_portal_setting(state, "ReadOne");
}

}  // namespace

DesktopColorScheme::DesktopColorScheme() : state_(std::make_unique<State>()) {
  State* state = state_.get();
  state->gnome_settings = gnome_interface_settings();
  if (state->gnome_settings != nullptr) {
    state->read_gnome_settings();
    g_signal_connect(state->gnome_settings, "changed::color-scheme",
                     G_CALLBACK(on_gnome_setting_changed), state);
    // Applied before the portal is asked, so GTK has a value while the answer is on its way, and
    // keeps it if none comes.
    state->apply();
  }
  if (session_bus_reachable()) {
    g_bus_get(G_BUS_TYPE_SESSION, state->cancellable, on_session_bus, state);
  }
}

DesktopColorScheme::~DesktopColorScheme() {
  State* state = state_.get();
  // Cancelling comes first: calls still in flight then finish with an error and return without
  // using the state.
  g_cancellable_cancel(state->cancellable);
  if (state->bus != nullptr) {
    // The subscription carries the state pointer, and the connection may live on elsewhere in the
    // process, so dropping our reference alone would not stop the signals.
    if (state->portal_subscription != 0) {
      g_dbus_connection_signal_unsubscribe(state->bus, state->portal_subscription);
    }
    g_object_unref(state->bus);
  }
  if (state->gnome_settings != nullptr) {
    g_signal_handlers_disconnect_by_data(state->gnome_settings, state);
    g_object_unref(state->gnome_settings);
  }
  g_object_unref(state->cancellable);
}

}  // namespace koravent::shell
