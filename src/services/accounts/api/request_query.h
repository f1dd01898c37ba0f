#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace koravent::accounts {

// The value named `key` in the query of an origin-form request target ("/path?a=1&b=2"),
// decoded ("+" reads as a space); the first when named twice; none when the target is not
// valid or names no such value.
std::optional<std::string> query_value(std::string_view target, std::string_view key);

// The same for a form-encoded request body ("a=1&b=2").
std::optional<std::string> form_value(std::string_view body, std::string_view key);

}  // namespace koravent::accounts
