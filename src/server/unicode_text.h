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

// Valid UTF-8 that stays on one line.
bool is_one_line(std::string_view text);

// The text without any character that could start a new line and without bytes that are not
// UTF-8: for names that go into a mail's headers or body.
std::string one_line(std::string_view text);

}  // namespace koravent::server
