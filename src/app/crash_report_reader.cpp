#include "app/crash_report_reader.h"

#include <array>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

namespace koravent::app {

namespace {

namespace json = boost::json;

enum Field : std::size_t {
  kId,
  kOccurredAtMs,
  kAppVersion,
  kOperatingSystem,
  kSummary,
  kTechnicalDetail,
  kFieldCount,
  kUnknownField = kFieldCount,
};

constexpr std::array<std::string_view, kFieldCount> kKeys = {
    "id", "occurredAtMs", "appVersion", "operatingSystem", "summary", "technicalDetail"};

Field field_of_key(std::string_view key) {
  for (std::size_t k = 0; k < kFieldCount; ++k) {
    if (kKeys[k] == key) return static_cast<Field>(k);
  }
  return kUnknownField;
}

// Sees every parse event, which json::parse would hide: a repeated key, or a number written
// with a fraction that happens to be whole.
class ReportHandler {
 public:
  static constexpr std::size_t max_array_size = -1;
  static constexpr std::size_t max_object_size = -1;
  static constexpr std::size_t max_string_size = -1;
  static constexpr std::size_t max_key_size = -1;

  std::optional<CrashReport> result() const {
    if (!complete_) return std::nullopt;
    return report_;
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
    if (next_index_ != kFieldCount) return refuse(ec);
    complete_ = true;
    return true;
  }

  bool on_key_part(json::string_view part, std::size_t, json::error_code&) {
    if (depth_ == 1) text_.append(part.data(), part.size());
    return true;
  }

  bool on_key(json::string_view part, std::size_t, json::error_code& ec) {
    if (depth_ != 1) return true;
    text_.append(part.data(), part.size());
    current_ = field_of_key(text_);
    text_.clear();
    if (current_ == kUnknownField) return true;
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
    Field field = value_field(ec);
    if (ec) return false;
    bool ok = true;
    switch (field) {
      case kId:
        report_.id = std::move(text_);
        break;
      case kAppVersion:
        report_.app_version = std::move(text_);
        break;
      case kOperatingSystem:
        report_.operating_system = std::move(text_);
        break;
      case kSummary:
        report_.summary = std::move(text_);
        break;
      case kTechnicalDetail:
        report_.technical_detail = std::move(text_);
        break;
      case kOccurredAtMs:
        ok = false;
        break;
      case kUnknownField:
        break;
    }
    text_.clear();
    return ok || refuse(ec);
  }

  bool on_number_part(json::string_view part, json::error_code&) {
    if (depth_ == 1) number_.append(part.data(), part.size());
    return true;
  }

  bool on_int64(std::int64_t value, json::string_view part, json::error_code& ec) {
    if (depth_ != 1) return true;
    number_.append(part.data(), part.size());
    // "-0" arrives as the integer 0: the written sign is what makes it a negative form.
    bool negative = value < 0 || (!number_.empty() && number_.front() == '-');
    number_.clear();
    return take_millis(negative ? std::nullopt : std::optional<std::uint64_t>(value), ec);
  }

  bool on_uint64(std::uint64_t value, json::string_view, json::error_code& ec) {
    if (depth_ != 1) return true;
    number_.clear();
    return take_millis(value, ec);
  }

  bool on_double(double, json::string_view, json::error_code& ec) {
    if (depth_ != 1) return true;
    number_.clear();
    return take_other(ec);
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

  // The field that the value now arriving at the top level fills.
  Field value_field(json::error_code& ec) {
    if (shape_ == Shape::object) return current_;
    if (next_index_ >= kFieldCount) {
      refuse(ec);
      return kUnknownField;
    }
    return static_cast<Field>(next_index_++);
  }

  // A container as a member value: fine under an unknown key, wrong for every field.
  bool open_nested(json::error_code& ec) {
    if (depth_ == 1) {
      Field field = value_field(ec);
      if (ec) return false;
      if (field != kUnknownField) return refuse(ec);
    }
    ++depth_;
    return true;
  }

  bool take_millis(std::optional<std::uint64_t> millis, json::error_code& ec) {
    Field field = value_field(ec);
    if (ec) return false;
    if (field == kUnknownField) return true;
    if (field != kOccurredAtMs || !millis) return refuse(ec);
    report_.occurred_at_ms = *millis;
    return true;
  }

  bool take_other(json::error_code& ec) {
    Field field = value_field(ec);
    if (ec) return false;
    return field == kUnknownField || refuse(ec);
  }

  Shape shape_ = Shape::none;
  std::size_t depth_ = 0;
  Field current_ = kUnknownField;
  std::size_t next_index_ = 0;
  std::array<bool, kFieldCount> seen_{};
  std::string text_;
  std::string number_;
  CrashReport report_;
  bool complete_ = false;
};

}  // namespace

std::optional<CrashReport> read_crash_report(std::string_view text) {
  json::basic_parser<ReportHandler> parser(json::parse_options{});
  json::error_code ec;
  std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  if (ec || !parser.done() || used != text.size()) return std::nullopt;
  return parser.handler().result();
}

}  // namespace koravent::app
