#pragma once

#include <glib.h>

#include <memory>
#include <optional>
#include <string_view>

namespace koravent::shell {

// The desktop's light or dark preference, in the words of the freedesktop appearance setting.
enum class ColorScheme { no_preference, prefer_dark, prefer_light };

// The portal's "org.freedesktop.appearance" "color-scheme" value: 0, 1 or 2 as a uint32,
// possibly wrapped in variants (the older Read method adds one). Anything else is unknown.
std::optional<ColorScheme> color_scheme_from_portal(GVariant* value);

// GSettings' "org.gnome.desktop.interface" "color-scheme" value: "default", "prefer-dark",
// "prefer-light". Anything else is unknown.
std::optional<ColorScheme> color_scheme_from_gsettings(std::string_view value);

struct ColorSchemeSources {
  std::optional<ColorScheme> portal;
  std::optional<ColorScheme> gsettings;
};

// Whether GTK should prefer its dark variant: the portal speaks for the desktop when it
// answers, GSettings otherwise. Nothing known leaves GTK's own setting alone.
std::optional<bool> prefer_dark_theme(const ColorSchemeSources& sources);

// Keeps GTK's "gtk-application-prefer-dark-theme", and with it the pages' prefers-color-scheme,
// in step with the desktop's dark-mode setting for as long as it lives. Create it after
// gtk_init; a desktop that offers neither source is simply not followed.
class DesktopColorScheme {
 public:
  DesktopColorScheme();
  ~DesktopColorScheme();
  DesktopColorScheme(const DesktopColorScheme&) = delete;
  DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace koravent::shell
