/*
 * Carries out the page commands that concern windows, monitors, events and restarting.
 * run_framework_command parses the arguments, matches the command name and acts through
 * DesktopApp; the answer is JSON text or a plain refusal. Small typed readers treat a value of the
 * wrong type like a missing key, so each command either falls back to a default or refuses by its
 * own check. A name that matches nothing gives nullopt, which the caller can tell apart from a
 * refusal.
 */
#include "shell/framework_commands.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <optional>

#include "config/identity.h"
#include "shell/desktop_app.h"
#include "shell/navigation_policy.h"

namespace koravent::shell {
namespace {

namespace json = boost::json;

// An absent key and a key holding a number or null look the same to the caller. An empty string
// still counts as a value.
std::optional<std::string> text_of(const json::object& args, std::string_view key) {
  const auto* value = args.if_contains(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return std::string(value->get_string());
}

// Fractions are cut toward zero, so 12.9 gives 12. The range check has to come before the cast,
// because converting a double that does not fit into int is undefined.
std::optional<int> int_of(const json::object& args, std::string_view key) {
  const auto* value = args.if_contains(key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  boost::system::error_code error;
  auto number = value->to_number<double>(error);
  if (error || number < -100000 || number > 100000) return std::nullopt;
  return static_cast<int>(number);
}

// Only a JSON true or false counts; 1 or "true" yields the fallback.
bool bool_of(const json::object& args, std::string_view key, bool fallback) {
  const auto* value = args.if_contains(key);
  return value != nullptr && value->is_bool() ? value->get_bool() : fallback;
}

std::string target_label(const json::object& args, const std::string& caller) {
  return text_of(args, "label").value_or(caller);
}

json::value monitors_value(const DesktopApp& app) {
  json::array list;
  // The first call fetches the source and the second runs it, so each request asks for the list
  // anew. page_monitors has already scaled and shifted the numbers, which go out unchanged.
  for (const auto& monitor : page_monitors(app.monitors()())) {
    list.push_back(json::object{
        {"name", monitor.name},
        {"scaleFactor", monitor.scale_factor},
        {"position", json::object{{"x", monitor.x}, {"y", monitor.y}}},
        {"size", json::object{{"width", monitor.width}, {"height", monitor.height}}},
        {"primary", monitor.primary},
    });
  }
  return list;
}

// All refusals that depend on the arguments come before the options are filled in, so a refused
// request leaves no window behind.
Result<std::string> create_window(DesktopApp& app, const json::object& args) {
  auto label = text_of(args, "label");
  if (!label || !is_valid_window_label(*label)) {
    return fail("window labels may only contain letters, digits, -, /, : and _");
  }
  if (app.window(*label) != nullptr) {
    return fail("a window with the label `" + *label + "` already exists");
  }
  const auto url = text_of(args, "url").value_or("index.html");
  // Has to precede app_address, which only joins text and checks nothing.
  if (!is_app_relative(url)) return fail("only app addresses may be opened in a new window");

  WindowOptions options;
  options.label = *label;
  options.address = app_address(url);
  options.title = text_of(args, "title").value_or(std::string(config::kProductName));
  const auto x = int_of(args, "x");
  const auto y = int_of(args, "y");
  // A position needs both coordinates; with only one usable, both options keep their defaults.
  // Pages count from the primary monitor, so with a single monitor at (1920, 0) and scale 1, a
  // page's (0, 0) becomes (1920, 0) on the screen.
  if (x && y) {
    const auto placed = screen_position(*x, *y, app.monitors()());
    options.x = placed.x;
    options.y = placed.y;
  }
  options.width = int_of(args, "width").value_or(800);
  options.height = int_of(args, "height").value_or(600);
  options.centred = bool_of(args, "center", false);
  options.resizable = bool_of(args, "resizable", true);
  options.decorations = bool_of(args, "decorations", true);
  options.fullscreen = bool_of(args, "fullscreen", false);
  options.transparent = bool_of(args, "transparent", false);
  options.background_colour = text_of(args, "backgroundColor");
  options.visible = bool_of(args, "visible", true);
  options.focus = bool_of(args, "focus", true);

  // Opening can still fail after the checks above; that error text becomes the page's refusal.
  auto window = app.open_window(options);
  if (!window) return fail(window.error());
  return json::serialize(json::object{{"label", *label}});
}

}  // namespace

// The ranges are spelled out in ASCII, so the locale has no influence and the bytes of an accented
// letter are refused. Length is limited to 200 bytes.
bool is_valid_window_label(std::string_view label) {
  if (label.empty() || label.size() > 200) return false;
  for (char c : label) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ':' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

std::optional<Result<std::string>> run_framework_command(DesktopApp& app,
                                                         const std::string& caller_label,
                                                         std::string_view command,
                                                         std::string_view arguments_json) {
  boost::system::error_code error;
  // With an error code, malformed text does not throw. Bad JSON and values such as null or [] all
  // lead to the empty object, so commands without arguments still work. args refers to one of
  // these two locals, so both must live as long as it is used.
  auto parsed = json::parse(arguments_json, error);
  const json::object empty;
  const json::object& args = !error && parsed.is_object() ? parsed.get_object() : empty;

  if (command == "app:version") return json::serialize(json::value(std::string(config::kVersion)));
  if (command == "window:available_monitors") return json::serialize(monitors_value(app));
  if (command == "window:get_all_windows") {
    json::array labels;
    for (const auto& label : app.window_labels()) labels.push_back(json::string(label));
    return json::serialize(labels);
  }
  if (command == "window:close") {
    const auto label = target_label(args, caller_label);
    // Looked up first so that an unknown label is reported to the page instead of being answered
    // with null.
    if (app.window(label) == nullptr) return fail("window not found: " + label);
    app.close_window(label);
    return std::string("null");
  }
  if (command == "event:listen" || command == "event:unlisten") {
    // The bridge's report of its page's listeners, always about the calling window.
    const auto event = text_of(args, "event");
    auto* window = app.window(caller_label);
    // One refusal text serves both cases: no usable event name, and a calling window that is no
    // longer registered.
    if (!event || window == nullptr) return fail("event name required");
    window->note_page_listener(*event, command == "event:listen");
    return std::string("null");
  }
  if (command == "window:set_focus") {
    const auto label = target_label(args, caller_label);
    auto* window = app.window(label);
    if (window == nullptr) return fail("window not found: " + label);
    window->focus();
    return std::string("null");
  }
  if (command == "webview:create_webview_window") return create_window(app, args);
  if (command == "process:restart") {
    // This only asks for the event loop to end, so the null below is still returned to the caller.
    app.request_restart();
    return std::string("null");
  }
  return std::nullopt;
}

}  // namespace koravent::shell
