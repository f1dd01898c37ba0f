#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace koravent::relay {

// A workspace's id as the account service writes it: the hyphenated 8-4-4-4-12 form, given here
// in either case and answered in lower case; nothing for any other text.
std::optional<std::string> workspace_id(std::string_view text);

}  // namespace koravent::relay
