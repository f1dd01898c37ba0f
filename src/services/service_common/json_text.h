#pragma once

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace koravent::services {

// The text at `key` of a JSON object; nothing when the key is missing or holds no string.
std::optional<std::string> text_field(const boost::json::object& object, std::string_view key);

// The JSON object a body holds; an empty object for a body that holds anything else.
boost::json::object object_of(std::string_view body);

}  // namespace koravent::services
