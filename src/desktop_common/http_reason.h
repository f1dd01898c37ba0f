#pragma once

#include <optional>
#include <string_view>

namespace koravent {

// The standard reason phrase of a status ("Not Found" for 404), from our own table rather than
// the peer's status line; nothing for a number without one.
std::optional<std::string_view> standard_reason_phrase(unsigned status);

}  // namespace koravent
