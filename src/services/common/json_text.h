#pragma once

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace koravent::services {

// The text at `key` of a JSON object; nothing when the key is missing or holds no string.
std::optional<std::string> text_field(const boost::json::object& object, std::string_view key);

}  // namespace koravent::services
