/*
 * Classifies, counts and trims UTF-8 text through string views; one_line alone builds a new
 * string. Two decoders share the work. decode_at is lenient and serves the trimming of text
 * already known to be valid, while next_code_point checks each sequence in full and serves the
 * one-line checks and one_line. Those walk the text by letting next_code_point move their index,
 * so they depend on it advancing on success and standing still on failure.
 */
#include "server/unicode_text.h"

#include <cstdint>

namespace koravent::server {
namespace {

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The code point that starts at `at` and its length in bytes. The text is valid UTF-8 (the
// JSON reader checks it); a cut-off sequence only yields a value that is not white space.
char32_t decode_at(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (is_continuation(lead)) {
    length = 1;
    return char32_t{0xFFFD};
  }
  // The lead byte tells how many continuation bytes follow: 0xE2 is at least 0xE0 but below 0xF0,
  // so two. The clamp below keeps the reads inside the text: such a lead as the very last byte
  // leaves extra at 0 and length at 1.
  std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  const bool cut_off = at + extra >= text.size();
  if (cut_off) extra = text.size() - at - 1;
  // The mask keeps the lead's payload bits, 0x3F >> 2 = 0x0F for three bytes. E2 80 83 thus goes
  // from 0x2 to 0x80 to 0x2003.
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (std::size_t i = 1; i <= extra; ++i) {
    c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  length = extra + 1;
  return cut_off ? char32_t{0xFFFD} : c;
}

// Start of the code point that ends just before `end`.
std::size_t start_before(std::string_view text, std::size_t end) {
  // end must be at least 1, or the subtraction wraps around; the trimming loop ensures it with end
  // > begin.
  std::size_t at = end - 1;
  while (at > 0 && is_continuation(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

}  // namespace

std::size_t count_scalar_values(std::string_view utf8) {
  std::size_t count = 0;
  for (char byte : utf8) {
    if (!is_continuation(static_cast<unsigned char>(byte))) ++count;
  }
  return count;
}

std::string_view trim_unicode_white_space(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    std::size_t length = 0;
    if (!is_unicode_white_space(decode_at(utf8, begin, length))) break;
    begin += length;
  }
  std::size_t end = utf8.size();
  // Text of nothing but white space has already brought begin to the end, so this loop does not
  // run and the result is an empty view.
  while (end > begin) {
    const std::size_t at = start_before(utf8, end);
    std::size_t length = 0;
    if (!is_unicode_white_space(decode_at(utf8, at, length))) break;
    end = at;
  }
  return utf8.substr(begin, end - begin);
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// at must be below text.size() on entry. It changes only when a code point is returned, so after a
// failure the caller decides how far to skip.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(byte)) return std::nullopt;
    c = (c << 6) | (byte & 0x3F);
  }
  // least is the smallest value that needs this many bytes: C0 80 decodes to 0, below 0x80, and is
  // refused as overlong.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at += length;
  return c;
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool breaks_line(char32_t c) {
  return is_control(c) || c == 0x2028 || c == 0x2029;
}

bool is_format_character(char32_t c) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  static constexpr Range kFormat[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
      {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
      {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  for (const auto& range : kFormat) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

bool is_bidi_control(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_plain_line(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto c = next_code_point(text, at);
    if (!c || breaks_line(*c) || is_bidi_control(*c)) return false;
  }
  return true;
}

bool is_one_line(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto c = next_code_point(text, at);
    if (!c || breaks_line(*c)) return false;
  }
  return true;
}

std::string one_line(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const auto c = next_code_point(text, at);
    if (!c) {
      // next_code_point left at where it was, so without this step the loop would not end.
      // Skipping a single byte keeps what follows: of E2 41 only the E2 is lost and the letter A
      // stays.
      ++at;  // a byte that is not UTF-8
      continue;
    }
    if (!breaks_line(*c)) kept.append(text.substr(start, at - start));
  }
  return kept;
}

}  // namespace koravent::server
