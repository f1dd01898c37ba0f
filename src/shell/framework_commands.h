#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace koravent::shell {

class DesktopApp;

// The framework's own page commands, under namespaced names ("window:close") so they can never
// collide with the application's snake_case commands. The caller has already checked the
// window capability. Answers the JSON text of the value; none when the name is unknown.
std::optional<Result<std::string>> run_framework_command(DesktopApp& app,
                                                         const std::string& caller_label,
                                                         std::string_view command,
                                                         std::string_view arguments_json);

// Window labels: letters, digits, "-", "/", ":" and "_".
bool is_valid_window_label(std::string_view label);

}  // namespace koravent::shell
