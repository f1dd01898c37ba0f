#pragma once

#include <boost/json/object.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace koravent::commands {

// The kinds of value a page argument may have.
enum class ArgumentKind { String, OptionalString, Port, ByteArray, Boolean };

struct ArgumentSpec {
  std::string_view key;
  ArgumentKind kind;
};

using ArgumentValue = std::variant<std::string, std::optional<std::string>, std::uint16_t,
                                   std::vector<std::uint8_t>, bool>;

// Reads one argument from the page's object; a missing key or a value of the wrong kind is
// refused with a text that names the command and the key.
Result<ArgumentValue> read_argument(const boost::json::object& arguments, std::string_view command,
                                    const ArgumentSpec& spec);

// The page arguments of one call, read and checked before the body runs.
class CallArguments {
 public:
  void put(std::string_view key, ArgumentValue value);

  const std::string& string(std::string_view key) const;
  const std::optional<std::string>& optional_string(std::string_view key) const;
  std::uint16_t port(std::string_view key) const;
  const std::vector<std::uint8_t>& bytes(std::string_view key) const;
  bool boolean(std::string_view key) const;
  // Moves a byte array out, for a body that keeps it beyond the call.
  std::vector<std::uint8_t> take_bytes(std::string_view key);

 private:
  const ArgumentValue& at(std::string_view key) const;
  ArgumentValue& at(std::string_view key);
  std::map<std::string, ArgumentValue, std::less<>> values_;
};

}  // namespace koravent::commands
