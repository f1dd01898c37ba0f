#pragma once

#include <string_view>

namespace koravent {

// Writes every byte to the open descriptor, going on after short writes and interruptions.
// False on the first real error.
bool write_all(int fd, std::string_view bytes);

}  // namespace koravent
