#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace koravent::server {

// Unicode scalar values in valid UTF-8 text (every byte that does not continue a sequence).
std::size_t count_scalar_values(std::string_view utf8);

// The text without Unicode white space (the White_Space property) at either end.
std::string_view trim_unicode_white_space(std::string_view utf8);

// The White_Space property.
bool is_unicode_white_space(char32_t c);

// The code point of valid UTF-8 at `at`, and `at` moved past it; none for bytes that are not
// UTF-8 (overlong forms and surrogates included), for text nobody has checked yet.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at);

// C0 and C1 control characters and DEL: NUL, CR, LF, U+0085 and the rest.
bool is_control(char32_t c);

// A character after which a reader may start a new line: a control character, U+2028, U+2029.
bool breaks_line(char32_t c);

// Unicode's format characters (general category Cf, as of Unicode 15): the soft hyphen,
// zero-width characters, bidirectional marks, embeddings, overrides and isolates, tags and the
// rest. Invisible, they make one text look like another. The same list is in SQL
// (app.is_email_address) and the web (lib/emailAddress.ts).
bool is_format_character(char32_t c);

// The bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069):
// they reorder what follows them, so a name could show as something else.
bool is_bidi_control(char32_t c);

// Valid UTF-8 that stays on one line and keeps its order as written: no control character, line
// or paragraph separator or bidirectional control. Names and sign-up details are such texts.
bool is_plain_line(std::string_view text);

// Valid UTF-8 that stays on one line.
bool is_one_line(std::string_view text);

// The text without any character that could start a new line and without bytes that are not
// UTF-8: for names that go into a mail's headers or body.
std::string one_line(std::string_view text);

}  // namespace koravent::server
