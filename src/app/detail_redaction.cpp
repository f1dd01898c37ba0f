/*
 * Redacts text in two passes. The first shortens addresses; the second walks the result from left
 * to right, tries the matchers in a fixed order at each position, and either replaces the match
 * with the marker or copies one character. The matchers check the character before their start and
 * refuse to begin in the middle of a run, so a long run is not scanned again from each of its
 * characters.
 */
#include "app/detail_redaction.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace koravent::app {

namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_alnum(char c) {
  return is_alpha(c) || is_digit(c);
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_base64url(char c) {
  return is_alnum(c) || c == '-' || c == '_';
}
bool is_email_local(char c) {
  return is_alnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool is_domain_char(char c) {
  return is_alnum(c) || c == '-';
}
bool is_token68(char c) {
  return is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/' ||
         c == '=';
}
bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// Characters that cannot be part of an address as it appears in a message.
bool ends_address(char c) {
  auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' ||
         c == '\\';
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the text is lowered, so the word must be given in lower case. The position must not lie
// past the end of the text, or the subtraction would wrap around.
bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (lower(text[at + k]) != word[k]) return false;
  }
  return true;
}

bool ends_with_nocase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && starts_with_nocase(text, text.size() - word.size(), word);
}

constexpr std::array<std::string_view, 5> kAddressSchemes = {"https", "http", "wss", "ws",
                                                             "koravent"};

// First pass: an address keeps its scheme, host and path; from its first "?" or "#" to its end
// it becomes one "[redacted]".
std::string redact_address_tails(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Everything before this position is already in the output or replaced. Text between two
  // redactions is therefore appended in one piece, and the rest after the loop.
  std::size_t copied = 0;
  std::size_t search = 0;
  while (true) {
    std::size_t mark = text.find("://", search);
    if (mark == std::string_view::npos) break;
    std::size_t body = mark + 3;
    // Set before the scheme check so that an unknown scheme still moves the search forward and the
    // loop ends.
    search = body;
    std::string_view before = text.substr(0, mark);
    if (std::none_of(kAddressSchemes.begin(), kAddressSchemes.end(),
                     [&](std::string_view scheme) { return ends_with_nocase(before, scheme); })) {
      continue;
    }
    std::size_t end = body;
    while (end < text.size() && !ends_address(text[end])) ++end;
    std::size_t tail = text.substr(body, end - body).find_first_of("?#");
    if (tail != std::string_view::npos) {
      out.append(text.substr(copied, body + tail - copied));
      out.append(kRedacted);
      copied = end;
    }
    search = end;
  }
  out.append(text.substr(copied));
  return out;
}

// Each matcher answers the end of its match starting at `at`, or nothing.

std::optional<std::size_t> match_bearer(std::string_view text, std::size_t at) {
  // Needs the whole word, at least one space or tab, and at least one token character. "Bearer
  // abc, next" matches up to the comma, while "bearer" at the end of the text stays as it is.
  if (at > 0 && is_alnum(text[at - 1])) return std::nullopt;
  if (!starts_with_nocase(text, at, "bearer")) return std::nullopt;
  std::size_t k = at + 6;
  std::size_t spaces = k;
  while (k < text.size() && is_space(text[k])) ++k;
  if (k == spaces) return std::nullopt;
  std::size_t token = k;
  while (k < text.size() && is_token68(text[k])) ++k;
  if (k == token) return std::nullopt;
  return k;
}

// "eyJa.eyJb." matches with its empty third segment; "eyJa." does not, because the second segment
// is empty.
std::optional<std::size_t> match_jwt(std::string_view text, std::size_t at) {
  if (at > 0 && is_base64url(text[at - 1])) return std::nullopt;
  if (text.substr(at, 3) != "eyJ") return std::nullopt;
  std::size_t k = at;
  // Header and payload must hold something; the signature may be empty (unsigned tokens).
  for (int segment = 0; segment < 3; ++segment) {
    if (segment > 0) {
      if (k >= text.size() || text[k] != '.') return std::nullopt;
      ++k;
    }
    std::size_t start = k;
    while (k < text.size() && is_base64url(text[k])) ++k;
    if (k == start && segment < 2) return std::nullopt;
  }
  return k;
}

// In "pin=1234x" the match ends before the "x". "spin=12" is left alone because a letter stands
// before the word, and so is "pin=" without digits.
std::optional<std::size_t> match_pin(std::string_view text, std::size_t at) {
  if (at > 0 && is_alnum(text[at - 1])) return std::nullopt;
  if (!starts_with_nocase(text, at, "pin=")) return std::nullopt;
  std::size_t k = at + 4;
  std::size_t digits = k;
  while (k < text.size() && is_digit(text[k])) ++k;
  if (k == digits) return std::nullopt;
  return k;
}

std::optional<std::size_t> match_email(std::string_view text, std::size_t at) {
  if (at > 0 && is_email_local(text[at - 1])) return std::nullopt;
  std::size_t k = at;
  while (k < text.size() && is_email_local(text[k])) ++k;
  if (k == at || k >= text.size() || text[k] != '@') return std::nullopt;
  ++k;
  std::size_t labels = 0;
  std::size_t end = k;
  while (true) {
    std::size_t start = k;
    while (k < text.size() && is_domain_char(text[k])) ++k;
    if (k == start) break;
    ++labels;
    end = k;
    if (k >= text.size() || text[k] != '.') break;
    ++k;
  }
  if (labels < 2) return std::nullopt;
  return end;
}

std::optional<std::size_t> match_hex_run(std::string_view text, std::size_t at) {
  if (at > 0 && is_hex(text[at - 1])) return std::nullopt;
  std::size_t k = at;
  while (k < text.size() && is_hex(text[k])) ++k;
  // A run of 31 digits stays and one of 32 or more is replaced whole, since the scan goes on to
  // the end of the run.
  if (k - at < 32) return std::nullopt;
  return k;
}

}  // namespace

std::string redact_detail(std::string_view detail) {
  std::string text = redact_address_tails(detail);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // The first matcher that succeeds decides where the match ends, so changing the order can
    // change the output where two of them fit at the same position.
    std::optional<std::size_t> end = match_bearer(text, at);
    if (!end) end = match_jwt(text, at);
    if (!end) end = match_pin(text, at);
    if (!end) end = match_email(text, at);
    if (!end) end = match_hex_run(text, at);
    if (end) {
      out.append(kRedacted);
      at = *end;
    } else {
      out.push_back(text[at]);
      ++at;
    }
  }
  return out;
}

}  // namespace koravent::app
