/*
 * Walks the text one sequence at a time until the scalar limit or the end of the input;
 * read_sequence decides how many bytes each step consumes and whether they are copied or replaced.
 */
#include "app/text_cut.h"

#include <algorithm>

namespace koravent::app {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Sequence {
  std::size_t length;  // bytes taken; for an ill-formed sequence its maximal ill-formed part
  bool well_formed;
};

// Reads the sequence at text[at] by the table of well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
Sequence read_sequence(std::string_view text, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, true};
  std::size_t continuation = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 could only begin overlong forms, so they end in the last branch with stray
  // continuation bytes and F5 to FF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation = 2;
    // Only the first continuation byte has a narrowed range: E0 80 is refused as overlong, ED A0
    // as a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t length = 1;
  for (std::size_t k = 0; k < continuation; ++k) {
    if (at + length >= text.size()) return {length, false};
    auto byte = static_cast<unsigned char>(text[at + length]);
    // The offending byte is not consumed: E2 82 41 answers length 2, and the next read starts at
    // 41, giving U+FFFD and "A".
    if (byte < low || byte > high) return {length, false};
    ++length;
    low = 0x80;
    high = 0xBF;
  }
  return {length, true};
}

}  // namespace

std::string cut_to_scalars(std::string_view utf8, std::size_t max_scalars) {
  std::string out;
  out.reserve(std::min(utf8.size(), max_scalars * 4));
  std::size_t at = 0;
  for (std::size_t count = 0; count < max_scalars && at < utf8.size(); ++count) {
    Sequence sequence = read_sequence(utf8, at);
    if (sequence.well_formed) {
      out.append(utf8.substr(at, sequence.length));
    } else {
      out.append(kReplacement);
    }
    at += sequence.length;
  }
  return out;
}

}  // namespace koravent::app
