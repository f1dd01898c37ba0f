#pragma once

namespace koravent::lan_room {

// Raises this process's limit of open descriptors to the hard limit, so a room full of phones
// (one socket each) does not run out of descriptors at the usual soft limit of 1,024.
void raise_open_file_limit() noexcept;

}  // namespace koravent::lan_room
