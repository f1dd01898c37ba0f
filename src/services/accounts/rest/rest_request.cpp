/*
 * Turns a request address into a RestTarget, or into a sentence saying what was refused. The path
 * gives the table or procedure name, then the query parameters are taken in order, and the first
 * one not understood ends the parse. Names from the path, the select list and filter keys must
 * pass is_identifier; filter values and the on_conflict text are carried on as decoded.
 */
#include "services/accounts/rest/rest_request.h"

#include <boost/url/parse.hpp>
#include <charconv>

namespace koravent::accounts {

namespace {

constexpr std::size_t kNameMost = 63;

bool is_identifier(std::string_view text) {
  if (text.empty() || text.size() > kNameMost) return false;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9'))) return false;
  }
  return !(text.front() >= '0' && text.front() <= '9');
}

// Commas inside brackets do not split: "id,organisations(name,slug)" gives "id" and
// "organisations(name,slug)". The end of the text closes the last part, so empty text or a
// trailing comma yields an empty part, which parse_select refuses.
std::vector<std::string_view> split_top_level(std::string_view text) {
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || (text[i] == ',' && depth == 0)) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    } else if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      --depth;
    }
  }
  return parts;
}

Result<std::vector<SelectItem>> parse_select(std::string_view text) {
  std::vector<SelectItem> items;
  for (auto part : split_top_level(text)) {
    SelectItem item;
    if (auto open = part.find('('); open != std::string_view::npos) {
      if (part.back() != ')') return fail("The select list is not understood.");
      item.is_embed = true;
      item.name = std::string(part.substr(0, open));
      // Drops both brackets: for "organisations(name)" the size is 19 and open is 13, so 4
      // characters remain. The closing bracket checked above keeps the length from going below
      // zero.
      for (auto column : split_top_level(part.substr(open + 1, part.size() - open - 2))) {
        if (!is_identifier(column) && column != "*") {
          return fail("The select list is not understood.");
        }
        item.embedded.emplace_back(column);
      }
      if (!is_identifier(item.name)) return fail("The select list is not understood.");
    } else {
      if (!is_identifier(part) && part != "*") return fail("The select list is not understood.");
      item.name = std::string(part);
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

Result<RestTarget> parse_rest_target(std::string_view target) {
  auto url = boost::urls::parse_origin_form(target);
  if (!url) return fail("The request address is not understood.");
  const std::string path = url->path();
  if (path.rfind(kRestPrefix, 0) != 0) return fail("The request address is not understood.");
  std::string_view rest = std::string_view(path).substr(kRestPrefix.size());
  RestTarget parsed;
  if (rest.rfind("rpc/", 0) == 0) {
    parsed.is_procedure = true;
    rest.remove_prefix(4);
  }
  if (!is_identifier(rest)) return fail("The request address is not understood.");
  parsed.name = std::string(rest);

  boost::urls::encoding_opts form;
  form.space_as_plus = true;
  for (auto param : url->params(form)) {
    const std::string& key = param.key;
    const std::string& value = param.value;
    // A second select fails this test and falls to the later branches, where it is refused unless
    // it reads as an eq. filter; limit works the same way. A procedure takes no query parameters.
    if (key == "select" && parsed.select.empty() && !parsed.is_procedure) {
      auto items = parse_select(value);
      if (!items.ok()) return fail(items.error());
      parsed.select = std::move(items.value());
    } else if (key == "limit" && !parsed.limit && !parsed.is_procedure) {
      long long limit = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
      // from_chars stops at the first character it cannot use, so "10x" is caught by the end test,
      // while empty or overflowing text sets error.
      if (error != std::errc() || end != value.data() + value.size() || limit < 0) {
        return fail("The limit must be a whole number.");
      }
      parsed.limit = limit;
    } else if (key == "on_conflict" && !parsed.on_conflict && !parsed.is_procedure) {
      parsed.on_conflict = value;
    } else if (is_identifier(key) && value.rfind("eq.", 0) == 0 && !parsed.is_procedure) {
      parsed.filters.push_back({key, value.substr(3)});
    } else {
      return fail("The query parameter '" + key.substr(0, kNameMost) + "' is not understood.");
    }
  }
  return parsed;
}

}  // namespace koravent::accounts
