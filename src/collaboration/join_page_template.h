#pragma once

#include <string_view>

namespace koravent::collaboration {

// The page a phone loads from its join link (join_page.html, compiled in). The join route
// fills in "__ROOM_ID__", "__TOKEN__" and "__ROLE__" (twice) before serving it.
std::string_view join_page_template();

}  // namespace koravent::collaboration
