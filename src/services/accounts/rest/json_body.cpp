/*
 * Reads a JSON body in one streaming pass, keeping its shape rather than a tree. read_json_body
 * hands the text to a parser that calls ShapeHandler for each token; the handler tracks its depth
 * and fills JsonBody from it: distinct row keys for either top type, values for a top object
 * alone, so the values of uploaded rows are dropped as they pass. A key the limits refuse stops
 * the parse early, and the caller then gets a partly filled body with unreadable_key set.
 */
#include "services/accounts/rest/json_body.h"

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace koravent::accounts {
namespace {

namespace json = boost::json;

// Depth 1 is inside the top value; rows are the top object, or the objects at depth 1 of the
// top array (their keys are read at depth 2).
class ShapeHandler {
 public:
  // As a std::size_t, -1 is the largest value, so the parser puts no practical bound on sizes; the
  // key limits are applied in on_key_part and on_key instead.
  static constexpr std::size_t max_array_size = -1;
  static constexpr std::size_t max_object_size = -1;
  static constexpr std::size_t max_string_size = -1;
  static constexpr std::size_t max_key_size = -1;

  JsonBody body;

  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }

  bool on_object_begin(json::error_code&) {
    // A scalar at depth 0 sets nothing, so top stays other.
    if (depth_ == 0) body.top = JsonBody::Top::object;
    if (depth_ == 1 && body.top == JsonBody::Top::object) note_nested();
    ++depth_;
    return true;
  }
  bool on_object_end(std::size_t, json::error_code&) {
    --depth_;
    return true;
  }
  bool on_array_begin(json::error_code&) {
    if (depth_ == 0) body.top = JsonBody::Top::array;
    if (depth_ == 1) {
      if (body.top == JsonBody::Top::array) body.row_not_object = true;
      if (body.top == JsonBody::Top::object) note_nested();
    }
    ++depth_;
    return true;
  }
  bool on_array_end(std::size_t, json::error_code&) {
    --depth_;
    return true;
  }

  bool on_key_part(json::string_view part, std::size_t, json::error_code& ec) {
    if (!at_row_keys()) return true;
    // Takes at most one byte more than kKeyMost, enough to tell that a key is too long: a 70-byte
    // key is cut at 64 and stops the parse. key_ thus never passes 64, and the subtraction cannot
    // wrap.
    key_.append(part.data(), std::min(part.size(), JsonBody::kKeyMost + 1 - key_.size()));
    return key_.size() <= JsonBody::kKeyMost || stop_at_key(ec);
  }
  bool on_key(json::string_view part, std::size_t size, json::error_code& ec) {
    if (!at_row_keys()) return true;
    if (!on_key_part(part, size, ec)) return false;
    const bool known = std::find(body.keys.begin(), body.keys.end(), key_) != body.keys.end();
    if (!known) {
      // A repeat of a known key passes even when the list is full; the 65th distinct one stops the
      // parse.
      if (body.keys.size() == JsonBody::kMostKeys) return stop_at_key(ec);
      body.keys.push_back(key_);
    }
    // Remembered until the value arrives, which may be a scalar for add_field or an array or
    // object for note_nested.
    if (body.top == JsonBody::Top::object) field_key_ = key_;
    key_.clear();
    return true;
  }

  bool on_string_part(json::string_view part, std::size_t, json::error_code&) {
    if (at_field()) text_.append(part.data(), part.size());
    return true;
  }
  bool on_string(json::string_view part, std::size_t, json::error_code&) {
    if (depth_ == 1 && body.top == JsonBody::Top::array) body.row_not_object = true;
    if (!at_field()) return true;
    text_.append(part.data(), part.size());
    add_field(std::move(text_));
    // A moved-from string has an unspecified value, so it is emptied before the next string's
    // parts are appended.
    text_.clear();
    return true;
  }
  bool on_number_part(json::string_view, json::error_code&) { return true; }
  bool on_int64(std::int64_t value, json::string_view, json::error_code&) {
    return scalar(json::value(value));
  }
  bool on_uint64(std::uint64_t value, json::string_view, json::error_code&) {
    return scalar(json::value(value));
  }
  bool on_double(double value, json::string_view, json::error_code&) {
    return scalar(json::value(value));
  }
  bool on_bool(bool value, json::error_code&) { return scalar(json::value(value)); }
  bool on_null(json::error_code&) {
    if (at_field()) add_field(std::nullopt);
    if (depth_ == 1 && body.top == JsonBody::Top::array) body.row_not_object = true;
    return true;
  }
  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

 private:
  bool at_row_keys() const {
    return (body.top == JsonBody::Top::object && depth_ == 1) ||
           (body.top == JsonBody::Top::array && depth_ == 2);
  }
  bool at_field() const { return body.top == JsonBody::Top::object && depth_ == 1; }

  void note_nested() {
    if (!body.nested) body.nested = field_key_;
  }
  bool scalar(const json::value& value) {
    if (at_field()) add_field(json::serialize(value));
    if (depth_ == 1 && body.top == JsonBody::Top::array) body.row_not_object = true;
    return true;
  }
  void add_field(std::optional<std::string> value) {
    body.fields.emplace_back(field_key_, std::move(value));
  }
  bool stop_at_key(json::error_code& ec) {
    body.unreadable_key = key_.substr(0, JsonBody::kKeyMost);
    ec = json::error::exception;  // any error: the reading stops here
    return false;
  }

  std::size_t depth_ = 0;
  std::string key_;
  std::string field_key_;
  std::string text_;
};

}  // namespace

std::optional<JsonBody> read_json_body(std::string_view text) {
  json::basic_parser<ShapeHandler> parser(json::parse_options{});
  json::error_code ec;
  const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  // Tested before ec, because stop_at_key sets an error too and the body would otherwise be lost
  // as invalid JSON.
  if (parser.handler().body.unreadable_key) return std::move(parser.handler().body);
  if (ec || !parser.done() || used != text.size()) return std::nullopt;
  return std::move(parser.handler().body);
}

}  // namespace koravent::accounts
