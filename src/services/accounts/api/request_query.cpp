/*
 * Looks up single values in a query string; a form body goes through the same parser, dressed as
 * the query of a target.
 */
#include "services/accounts/api/request_query.h"

#include <boost/url/parse.hpp>

namespace koravent::accounts {

std::optional<std::string> query_value(std::string_view target, std::string_view key) {
  auto url = boost::urls::parse_origin_form(target);
  if (!url) return std::nullopt;
  auto found = url->params().find(key);
  if (found == url->params().end()) return std::nullopt;
  return std::string((*found).value);
}

std::optional<std::string> form_value(std::string_view body, std::string_view key) {
  // "a=1&b=2" is parsed as "/?a=1&b=2", so a body with a raw space in it gives none.
  return query_value("/?" + std::string(body), key);
}

}  // namespace koravent::accounts
