/*
 * Reads a JSON text through Boost.JSON's event parser, so no document tree is built and a broken
 * rule ends the parse at the event that shows it. The handler tracks its depth: values at depth 1
 * belong to the record, deeper ones pass unexamined as part of a skipped value. A value finds its
 * field by the last key in an object, or by a running position in an array, then is checked for
 * kind and stored in that field's slot. The slots are handed over only once the outermost
 * container has closed with nothing absent.
 */
#include "desktop_common/strict_record.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>

namespace koravent {
namespace {

namespace json = boost::json;

constexpr std::size_t kUnknownField = static_cast<std::size_t>(-1);

// Sees every parse event, which json::parse would hide: a repeated key, or a number written
// with a fraction that happens to be whole.
class RecordHandler {
 public:
  // In these four limits -1 converts to the largest std::size_t, so lengths are not restricted
  // here; nesting is, through the option set in read_strict_record.
  static constexpr std::size_t max_array_size = -1;
  static constexpr std::size_t max_object_size = -1;
  static constexpr std::size_t max_string_size = -1;
  static constexpr std::size_t max_key_size = -1;

  explicit RecordHandler(std::span<const RecordField> fields)
      : fields_(fields), values_(fields.size()), seen_(fields.size(), false) {}

  // Moves the values out, hence only on an expiring handler. A text that is just `5` parses
  // without error at depth 0 but never sets `complete_`, so it yields nothing.
  std::optional<std::vector<RecordValue>> result() && {
    if (!complete_) return std::nullopt;
    return std::move(values_);
  }

  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }

  bool on_object_begin(json::error_code& ec) {
    if (depth_ == 0) {
      shape_ = Shape::object;
      depth_ = 1;
      return true;
    }
    return open_nested(ec);
  }

  bool on_object_end(std::size_t, json::error_code& ec) {
    if (--depth_ > 0) return true;
    // A slot starts as an empty string, so only `seen_` can tell a missing key from an empty text.
    for (bool seen : seen_) {
      if (!seen) return refuse(ec);
    }
    complete_ = true;
    return true;
  }

  bool on_array_begin(json::error_code& ec) {
    if (depth_ == 0) {
      shape_ = Shape::array;
      depth_ = 1;
      return true;
    }
    return open_nested(ec);
  }

  bool on_array_end(std::size_t, json::error_code& ec) {
    if (--depth_ > 0) return true;
    // Catches an array that is too short; value_field has already refused one that is too long.
    if (next_index_ != fields_.size()) return refuse(ec);
    complete_ = true;
    return true;
  }

  bool on_key_part(json::string_view part, std::size_t, json::error_code&) {
    if (depth_ == 1) text_.append(part.data(), part.size());
    return true;
  }

  // Receives the last piece of a key, after any that on_key_part gathered. `text_` is emptied at
  // once because the member's string value is gathered in it next.
  bool on_key(json::string_view part, std::size_t, json::error_code& ec) {
    if (depth_ != 1) return true;
    text_.append(part.data(), part.size());
    current_ = field_of_key(text_);
    text_.clear();
    if (current_ == kUnknownField) return true;
    // Only the record's own fields are held to a single appearance; an unknown key may repeat.
    if (seen_[current_]) return refuse(ec);
    seen_[current_] = true;
    return true;
  }

  bool on_string_part(json::string_view part, std::size_t, json::error_code&) {
    if (depth_ == 1) text_.append(part.data(), part.size());
    return true;
  }

  bool on_string(json::string_view part, std::size_t, json::error_code& ec) {
    if (depth_ != 1) return true;
    text_.append(part.data(), part.size());
    const std::size_t field = value_field(ec);
    if (ec) return false;
    std::string text = std::move(text_);
    text_.clear();
    return take(field, RecordFieldKind::Text, std::move(text), ec);
  }

  bool on_number_part(json::string_view part, json::error_code&) {
    if (depth_ == 1) number_.append(part.data(), part.size());
    return true;
  }

  bool on_int64(std::int64_t value, json::string_view part, json::error_code& ec) {
    if (depth_ != 1) return true;
    number_.append(part.data(), part.size());
    // "-0" arrives as the integer 0: the written sign is what makes it a negative form.
    const bool negative = value < 0 || (!number_.empty() && number_.front() == '-');
    number_.clear();
    return take_number(negative ? std::nullopt : std::optional<std::uint64_t>(value), ec);
  }

  bool on_uint64(std::uint64_t value, json::string_view, json::error_code& ec) {
    if (depth_ != 1) return true;
    number_.clear();
    return take_number(value, ec);
  }

  // A number written as 1.0 or 1e0 arrives here, as does an integer too large for 64 bits. Passing
  // no number on makes take_number refuse it for a field, yet lets it through under an unknown
  // key.
  bool on_double(double, json::string_view, json::error_code& ec) {
    if (depth_ != 1) return true;
    number_.clear();
    return take_number(std::nullopt, ec);
  }

  bool on_bool(bool, json::error_code& ec) { return depth_ != 1 || take_other(ec); }
  bool on_null(json::error_code& ec) { return depth_ != 1 || take_other(ec); }

  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

 private:
  enum class Shape { none, object, array };

  static bool refuse(json::error_code& ec) {
    ec = json::error::syntax;
    return false;
  }

  std::size_t field_of_key(std::string_view key) const {
    for (std::size_t k = 0; k < fields_.size(); ++k) {
      if (fields_[k].key == key) return k;
    }
    return kUnknownField;
  }

  // The field that the value now arriving at the top level fills.
  std::size_t value_field(json::error_code& ec) {
    if (shape_ == Shape::object) return current_;
    if (next_index_ >= fields_.size()) {
      refuse(ec);
      return kUnknownField;
    }
    return next_index_++;
  }

  // A container as a member value: fine under an unknown key, wrong for every field.
  bool open_nested(json::error_code& ec) {
    if (depth_ == 1) {
      const std::size_t field = value_field(ec);
      if (ec) return false;
      if (field != kUnknownField) return refuse(ec);
    }
    // Reached from depth 1 only under an unknown key. Counting the levels lets the matching end
    // event return to the record rather than close it.
    ++depth_;
    return true;
  }

  bool take(std::size_t field, RecordFieldKind kind, RecordValue value, json::error_code& ec) {
    if (field == kUnknownField) return true;
    if (fields_[field].kind != kind) return refuse(ec);
    values_[field] = std::move(value);
    return true;
  }

  bool take_number(std::optional<std::uint64_t> number, json::error_code& ec) {
    const std::size_t field = value_field(ec);
    if (ec) return false;
    if (field == kUnknownField) return true;
    // Tested after the unknown key case, so a skipped member may hold a negative or fractional
    // number.
    if (!number) return refuse(ec);
    return take(field, RecordFieldKind::UnsignedInteger, *number, ec);
  }

  bool take_other(json::error_code& ec) {
    const std::size_t field = value_field(ec);
    if (ec) return false;
    return field == kUnknownField || refuse(ec);
  }

  std::span<const RecordField> fields_;
  Shape shape_ = Shape::none;
  std::size_t depth_ = 0;
  std::size_t current_ = kUnknownField;
  std::size_t next_index_ = 0;
  std::vector<RecordValue> values_;
  std::vector<bool> seen_;
  std::string text_;
  std::string number_;
  bool complete_ = false;
};

}  // namespace

std::optional<std::vector<RecordValue>> read_strict_record(std::string_view text,
                                                           std::span<const RecordField> fields,
                                                           std::size_t max_depth) {
  json::parse_options options;
  options.max_depth = max_depth;
  json::basic_parser<RecordHandler> parser(options, fields);
  json::error_code ec;
  const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  // The parser stops after the first complete value without an error, so `{} x` is caught by
  // comparing the bytes used with the length of the text.
  if (ec || !parser.done() || used != text.size()) return std::nullopt;
  return std::move(parser.handler()).result();
}

}  // namespace koravent
