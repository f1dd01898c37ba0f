/*
 * Reads JSON bodies without reporting errors: a body that fails to parse becomes an empty object,
 * in which text_field then finds nothing, just as for a missing key.
 */
#include "services/service_common/json_text.h"

#include <boost/json/parse.hpp>

namespace koravent::services {

std::optional<std::string> text_field(const boost::json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return std::string(value->get_string());
}

boost::json::object object_of(std::string_view body) {
  boost::system::error_code error;
  auto value = boost::json::parse(body, error);
  if (error || !value.is_object()) return {};
  return std::move(value.as_object());
}

}  // namespace koravent::services
