/*
 * Lifts the soft descriptor limit to the hard one, which needs no privilege; on failure the old
 * limit stays.
 */
#include "lan_room/open_file_limit.h"

#include <sys/resource.h>

namespace koravent::lan_room {

void raise_open_file_limit() noexcept {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace koravent::lan_room
