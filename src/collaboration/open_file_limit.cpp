/*
 * Raises the process's soft limit on open descriptors to its hard limit; on failure the old limit
 * stays.
 */
#include "collaboration/open_file_limit.h"

#include <sys/resource.h>

namespace koravent::collaboration {

void raise_open_file_limit() noexcept {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace koravent::collaboration
