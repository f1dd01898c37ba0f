/*
 * Takes apart the text of request targets and fills in texts by replacement. Both the query and
 * the path helper split on the raw separators first and decode each piece afterwards with
 * percent_decode(), so an escaped separator stays data. The functions keep no state between calls.
 */
#include "server/http_text.h"

namespace koravent::server {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text, bool plus_as_space) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie inside the text: "%41" becomes "A", while "%4" at the end is copied as
    // it stands.
    if (c == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    decoded.push_back(plus_as_space && c == '+' ? ' ' : c);
  }
  return decoded;
}

std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    // With no "&" left the rest becomes empty, which ends the loop; "a=1&&b" gives (a, 1) and (b,
    // "").
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (piece.empty()) continue;
    const auto equals = piece.find('=');
    const std::string_view name = piece.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    pairs.emplace_back(percent_decode(name, true), percent_decode(value, true));
  }
  return pairs;
}

std::optional<std::string> single_segment_after(std::string_view path, std::string_view prefix) {
  if (path.size() <= prefix.size() || path.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view segment = path.substr(prefix.size());
  // Tested before decoding: "%2F" does not split the segment and comes out as "/" in the result.
  if (segment.find('/') != std::string_view::npos) return std::nullopt;
  return percent_decode(segment, false);
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // An empty `from` is found at every position, so the loop below would not end.
  if (from.empty()) return;
  // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
  // again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace koravent::server
