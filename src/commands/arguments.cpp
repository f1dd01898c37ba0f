/*
 * Turns one entry of a call's JSON object into a typed variant value, as its declared kind
 * demands, and keeps the values of one call by key for the command body. The two halves depend on
 * each other: the kind in the spec decides which variant alternative is stored, and a getter later
 * asks for exactly that alternative. Reading problems come back as failure texts for the page,
 * while a getter that does not fit the declaration throws.
 */
#include "commands/arguments.h"

#include <stdexcept>
#include <utility>

namespace koravent::commands {
namespace {

// Both integer kinds share one wording, so a port of 70000 is refused with "invalid type: an
// integer, expected a port from 0 to 65535".
std::string_view describe(const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::null: return "null";
    case boost::json::kind::bool_: return "a boolean";
    case boost::json::kind::int64:
    case boost::json::kind::uint64: return "an integer";
    case boost::json::kind::double_: return "a floating point number";
    case boost::json::kind::string: return "a string";
    case boost::json::kind::array: return "an array";
    case boost::json::kind::object: return "an object";
  }
  return "a value";
}

Failure wrong_kind(std::string_view command, std::string_view key, std::string_view expected,
                   std::string_view found) {
  return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
              "`: invalid type: " + std::string(found) + ", expected " + std::string(expected));
}

// An integer value within [0, max]; none for fractions, negatives and larger numbers.
std::optional<std::uint64_t> small_unsigned(const boost::json::value& value, std::uint64_t max) {
  // Both integer kinds are tested because the library's parser stores 80 as int64 and turns to
  // uint64 only above the int64 range.
  if (value.is_uint64()) {
    auto v = value.get_uint64();
    return v <= max ? std::optional(v) : std::nullopt;
  }
  if (value.is_int64()) {
    auto v = value.get_int64();
    // The sign is tested before the cast, which would wrap -1 to 18446744073709551615.
    return v >= 0 && static_cast<std::uint64_t>(v) <= max ? std::optional<std::uint64_t>(v)
                                                          : std::nullopt;
  }
  // A double ends here even when it is whole, so 80.0 is no port.
  return std::nullopt;
}

}  // namespace

Result<ArgumentValue> read_argument(const boost::json::object& arguments, std::string_view command,
                                    const ArgumentSpec& spec) {
  const auto* value = arguments.if_contains(spec.key);
  if (value == nullptr) {
    // A missing key gives the same empty optional as an explicit null, so a body cannot tell the
    // two apart.
    if (spec.kind == ArgumentKind::OptionalString) return ArgumentValue{std::optional<std::string>{}};
    return fail("command " + std::string(command) + " missing required key " +
                std::string(spec.key));
  }

  switch (spec.kind) {
    case ArgumentKind::String:
      if (!value->is_string()) return wrong_kind(command, spec.key, "a string", describe(*value));
      return ArgumentValue{std::string(value->get_string())};

    case ArgumentKind::OptionalString:
      if (value->is_null()) return ArgumentValue{std::optional<std::string>{}};
      if (!value->is_string()) {
        return wrong_kind(command, spec.key, "a string or null", describe(*value));
      }
      // The optional is spelled out so that the variant holds that alternative and not the plain
      // string, where optional_string() would not find it.
      return ArgumentValue{std::optional<std::string>(std::string(value->get_string()))};

    case ArgumentKind::Port: {
      auto port = small_unsigned(*value, 65535);
      if (!port) return wrong_kind(command, spec.key, "a port from 0 to 65535", describe(*value));
      return ArgumentValue{static_cast<std::uint16_t>(*port)};
    }

    case ArgumentKind::ByteArray: {
      if (!value->is_array()) {
        return wrong_kind(command, spec.key, "an array of bytes", describe(*value));
      }
      const auto& array = value->get_array();
      std::vector<std::uint8_t> bytes;
      bytes.reserve(array.size());
      for (const auto& element : array) {
        auto byte = small_unsigned(element, 255);
        // One bad element refuses the whole array: [1, 256] yields no bytes at all.
        if (!byte) {
          return wrong_kind(command, spec.key, "an integer from 0 to 255", describe(element));
        }
        bytes.push_back(static_cast<std::uint8_t>(*byte));
      }
      return ArgumentValue{std::move(bytes)};
    }

    case ArgumentKind::Boolean:
      if (!value->is_bool()) return wrong_kind(command, spec.key, "a boolean", describe(*value));
      return ArgumentValue{value->get_bool()};
  }
  // Each named kind returns inside the switch, so only a value outside the enumerators gets here.
  return fail("command " + std::string(command) + " has an unknown argument kind");
}

void CallArguments::put(std::string_view key, ArgumentValue value) {
  values_.insert_or_assign(std::string(key), std::move(value));
}

const ArgumentValue& CallArguments::at(std::string_view key) const {
  auto it = values_.find(key);
  // Bodies only ask for keys their table row declares, so this is a programming error.
  if (it == values_.end()) throw std::logic_error("argument not declared: " + std::string(key));
  return it->second;
}

const std::string& CallArguments::string(std::string_view key) const {
  // std::get throws std::bad_variant_access when the key was declared with another kind; the other
  // getters behave alike.
  return std::get<std::string>(at(key));
}
const std::optional<std::string>& CallArguments::optional_string(std::string_view key) const {
  return std::get<std::optional<std::string>>(at(key));
}
std::uint16_t CallArguments::port(std::string_view key) const {
  return std::get<std::uint16_t>(at(key));
}
const std::vector<std::uint8_t>& CallArguments::bytes(std::string_view key) const {
  return std::get<std::vector<std::uint8_t>>(at(key));
}
bool CallArguments::boolean(std::string_view key) const { return std::get<bool>(at(key)); }
// The key stays in the map with its vector emptied, so a later bytes() for it still succeeds but
// finds no data.
std::vector<std::uint8_t> CallArguments::take_bytes(std::string_view key) {
  return std::move(std::get<std::vector<std::uint8_t>>(at(key)));
}

ArgumentValue& CallArguments::at(std::string_view key) {
  // std::as_const selects the const overload, without which this would call itself forever. The
  // cast only gives back the mutability this object already has.
  return const_cast<ArgumentValue&>(std::as_const(*this).at(key));
}

}  // namespace koravent::commands
