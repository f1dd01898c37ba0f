#pragma once

#include <string>
#include <string_view>

namespace koravent::server {

// `value` made safe inside an element or a quoted attribute of an HTML page.
std::string html_text(std::string_view value);

}  // namespace koravent::server
