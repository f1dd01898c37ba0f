/*
 * Parses version text and orders two versions by precedence. The parser works from the end of the
 * text inwards: it cuts off build metadata, then the pre-release, and what remains must be three
 * numbers. The comparison goes the other way, through the three numbers first and the pre-release
 * parts after them. It relies on the parser's rules, so a ReleaseVersion filled in by hand must
 * keep them too.
 */
#include "shell/updater/release_version.h"

#include <algorithm>
#include <charconv>

namespace koravent::shell {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_digit);
}

// None for an empty part, a leading zero or a number that does not fit: "0" gives 0, "01" gives
// nothing, and an overflow is reported by from_chars.
std::optional<unsigned long long> numeric_part(std::string_view text) {
  if (text.empty() || !all_digits(text) || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto dot = text.find('.');
    // With no dot left, `dot` is npos and substr takes the whole rest, so empty text yields one
    // empty part and "1." yields "1" and "". Callers reject the empty ones.
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  for (auto part : split_dots(text)) {
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return false;
    if (numeric_without_leading_zero && all_digits(part) && part.size() > 1 && part[0] == '0') {
      return false;
    }
  }
  return true;
}

int compare_identifier(const std::string& a, const std::string& b) {
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    // Without leading zeros the longer number is the larger, so numbers of any length compare
    // without conversion: "9" ranks below "10" by size, "10" below "11" by text.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
  }
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  return a.compare(b);
}

}  // namespace

std::optional<ReleaseVersion> parse_release_version(std::string_view text) {
  // The plus is looked for before the dash because build metadata may itself hold a dash:
  // "1.0.0+a-b" has no pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    if (!valid_identifiers(text.substr(plus + 1), false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::string_view pre;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    if (!valid_identifiers(pre, true)) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto core = split_dots(text);
  if (core.size() != 3) return std::nullopt;
  const auto major = numeric_part(core[0]);
  const auto minor = numeric_part(core[1]);
  const auto patch = numeric_part(core[2]);
  if (!major || !minor || !patch) return std::nullopt;

  ReleaseVersion version{*major, *minor, *patch, {}};
  if (!pre.empty()) {
    for (auto part : split_dots(pre)) version.pre_release.emplace_back(part);
  }
  return version;
}

int compare_precedence(const ReleaseVersion& a, const ReleaseVersion& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  // A pre-release ranks below its release.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    if (a.pre_release.empty() == b.pre_release.empty()) return 0;
    return a.pre_release.empty() ? 1 : -1;
  }
  const auto common = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (int order = compare_identifier(a.pre_release[i], b.pre_release[i]); order != 0) {
      return order < 0 ? -1 : 1;
    }
  }
  // All shared parts are equal, so the longer list ranks higher: "1.0.0-beta" is below
  // "1.0.0-beta.1".
  if (a.pre_release.size() == b.pre_release.size()) return 0;
  return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

}  // namespace koravent::shell
