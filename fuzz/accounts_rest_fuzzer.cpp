// The REST target parser and statement planner on arbitrary input: the first line is the
// request target, the rest the body. Every SQL text planned must use only compiled-in names:
// no input byte may reach it outside the parameters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "services/accounts/rest/rest_request.h"
#include "services/accounts/rest/rest_statements.h"

using namespace koravent::accounts;
namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto line_end = input.find('\n');
  const std::string_view target = input.substr(0, line_end);
  const std::string_view body =
      line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  auto parsed = parse_rest_target(target);
  if (!parsed.ok()) return 0;
  for (auto method : {http::verb::get, http::verb::post, http::verb::patch}) {
    auto plan = plan_rest_statement(method, parsed.value(), std::string(body),
                                    "resolution=merge-duplicates,return=representation");
    if (const auto* statement = std::get_if<RestStatement>(&plan)) {
      for (char c : statement->sql) {
        // Names come from the lists, values are $n parameters: never a quote from input.
        if (c == ';' || c == '"' || c == '\\') __builtin_trap();
      }
    }
  }
  return 0;
}
