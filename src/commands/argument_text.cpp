/*
 * Parses a call's arguments in one pass, with a handler that builds ordinary JSON on a value stack
 * but diverts byte arrays into vectors. on_key() remembers a listed key of the outermost object,
 * on_array_begin() starts capturing if an array follows, and on_array_end() stores the bytes. With
 * "pdf" listed, {"pdf":[37,80]} yields two bytes and an empty array under "pdf". An element that
 * does not fit aborts the pass, and parse_plainly() reads the whole text again.
 */
#include "commands/argument_text.h"

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value_stack.hpp>
#include <limits>

namespace koravent::commands {
namespace {

namespace json = boost::json;
using boost::system::error_code;

// Builds the value like Boost.JSON's own parser does, except that a flat array of small
// integers directly under one of the byte-array keys is collected into bytes. Anything else
// under such a key gives up on the shortcut, so the ordinary reader sees the value as sent.
class ArgumentsHandler {
 public:
  // The parser requires these limits from its handler; the largest values switch them off.
  static constexpr std::size_t max_object_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_array_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_key_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_string_size = std::numeric_limits<std::size_t>::max();

  explicit ArgumentsHandler(std::span<const std::string_view> byte_array_keys)
      : keys_(byte_array_keys) {}

  bool gave_up = false;
  json::value_stack stack;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> byte_arrays;

  bool on_document_begin(error_code&) {
    stack.reset();
    return true;
  }
  bool on_document_end(error_code&) { return true; }

  bool on_object_begin(error_code& ec) { return enter(ec); }
  bool on_object_end(std::size_t n, error_code&) {
    --depth_;
    stack.push_object(n);
    return true;
  }

  bool on_array_begin(error_code& ec) {
    // Depth 1 with a pending key means directly under a listed key of the outermost object; deeper
    // keys never set one.
    if (depth_ == 1 && !pending_key_.empty()) {
      capturing_ = true;
      captured_.clear();
      ++depth_;
      return true;
    }
    return enter(ec);
  }
  bool on_array_end(std::size_t n, error_code&) {
    --depth_;
    if (capturing_ && depth_ == 1) {
      capturing_ = false;
      byte_arrays.insert_or_assign(pending_key_, std::move(captured_));
      captured_ = {};
      pending_key_.clear();
      // The captured numbers were never pushed, so passing n here would take n unrelated values
      // off the stack.
      stack.push_array(0);
      return true;
    }
    stack.push_array(n);
    return true;
  }

  bool on_key_part(std::string_view part, std::size_t, error_code&) {
    // A key may arrive in parts, so the whole name is gathered before on_key() compares it.
    key_ += part;
    stack.push_chars(part);
    return true;
  }
  bool on_key(std::string_view part, std::size_t, error_code&) {
    key_ += part;
    stack.push_key(part);
    pending_key_.clear();
    if (depth_ == 1 && std::find(keys_.begin(), keys_.end(), key_) != keys_.end()) {
      pending_key_ = key_;
    }
    key_.clear();
    return true;
  }

  bool on_string_part(std::string_view part, std::size_t, error_code& ec) {
    if (!scalar(ec)) return false;
    stack.push_chars(part);
    return true;
  }
  bool on_string(std::string_view part, std::size_t, error_code& ec) {
    if (!scalar(ec)) return false;
    stack.push_string(part);
    done_with_value();
    return true;
  }
  bool on_number_part(std::string_view, error_code&) { return true; }
  bool on_int64(std::int64_t value, std::string_view, error_code& ec) {
    if (capturing_) return capture(value >= 0 && value <= 255, value, ec);
    stack.push_int64(value);
    done_with_value();
    return true;
  }
  bool on_uint64(std::uint64_t value, std::string_view, error_code& ec) {
    // The fit is judged on the full value, so the mask cannot turn 256 into an accepted 0.
    if (capturing_) return capture(value <= 255, static_cast<std::int64_t>(value & 0xff), ec);
    stack.push_uint64(value);
    done_with_value();
    return true;
  }
  bool on_double(double value, std::string_view, error_code& ec) {
    // Even 1.0 is refused as a byte, since it arrives as a double.
    if (!scalar(ec)) return false;
    stack.push_double(value);
    done_with_value();
    return true;
  }
  bool on_bool(bool value, error_code& ec) {
    if (!scalar(ec)) return false;
    stack.push_bool(value);
    done_with_value();
    return true;
  }
  bool on_null(error_code& ec) {
    if (!scalar(ec)) return false;
    stack.push_null();
    done_with_value();
    return true;
  }
  bool on_comment_part(std::string_view, error_code&) { return true; }
  bool on_comment(std::string_view, error_code&) { return true; }

 private:
  bool enter(error_code& ec) {
    // A nested array or object inside a captured one ends up here, as in [1,[2]].
    if (capturing_) return give_up(ec);
    ++depth_;
    pending_key_.clear();
    return true;
  }
  // Strings, fractions, booleans and null end the shortcut inside a captured array.
  bool scalar(error_code& ec) { return capturing_ ? give_up(ec) : true; }
  bool capture(bool fits, std::int64_t value, error_code& ec) {
    if (!fits) return give_up(ec);
    captured_.push_back(static_cast<std::uint8_t>(value));
    return true;
  }
  bool give_up(error_code& ec) {
    gave_up = true;
    // Any error stops the parser; which one is unimportant because gave_up is tested first.
    ec = json::error::extra_data;
    return false;
  }
  // A listed key followed by a scalar is spent; the value stays in the object as sent.
  void done_with_value() {
    if (depth_ == 1) pending_key_.clear();
  }

  std::span<const std::string_view> keys_;
  // Counts the open objects and arrays: 1 directly inside the outermost.
  int depth_ = 0;
  std::string key_;
  std::string pending_key_;
  bool capturing_ = false;
  std::vector<std::uint8_t> captured_;
};

std::optional<ParsedArguments> parse_plainly(std::string_view text) {
  error_code error;
  auto value = json::parse(text, error);
  if (error || !value.is_object()) return std::nullopt;
  return ParsedArguments{std::move(value.get_object()), {}};
}

}  // namespace

std::optional<ParsedArguments> parse_arguments(std::string_view text,
                                               std::span<const std::string_view> byte_array_keys) {
  if (byte_array_keys.empty()) return parse_plainly(text);

  json::basic_parser<ArgumentsHandler> parser(json::parse_options{}, byte_array_keys);
  error_code error;
  const auto consumed = parser.write_some(false, text.data(), text.size(), error);
  // Must precede the error test: for {"pdf":[1,"x"]} the pass ends in an error, yet the text is
  // valid JSON and has to be read plainly.
  if (parser.handler().gave_up) return parse_plainly(text);
  // consumed falls short when something follows the first value, as in {} {}.
  if (error || consumed != text.size() || !parser.done()) return std::nullopt;
  auto value = parser.handler().stack.release();
  if (!value.is_object()) return std::nullopt;
  return ParsedArguments{std::move(value.get_object()), std::move(parser.handler().byte_arrays)};
}

}  // namespace koravent::commands
