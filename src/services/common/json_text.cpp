/*
 * Copies a JSON string member out, so the result stays usable after the parsed object is gone.
 */
#include "services/common/json_text.h"

namespace koravent::services {

std::optional<std::string> text_field(const boost::json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return std::string(value->get_string());
}

}  // namespace koravent::services
