/*
 * Sums chunk lengths until a report is due: the first add() reports at once, later ones within the
 * interval only accumulate, and flush() hands out the rest.
 */
#include "shell/updater/download_progress.h"

namespace koravent::shell {

std::optional<std::uint64_t> ProgressMerger::add(std::uint64_t chunk_length,
                                                 Clock::time_point now) {
  pending_ += chunk_length;
  if (last_report_ && now - *last_report_ < interval_) return std::nullopt;
  last_report_ = now;
  return flush();
}

std::optional<std::uint64_t> ProgressMerger::flush() {
  if (pending_ == 0) return std::nullopt;
  const auto merged = pending_;
  pending_ = 0;
  return merged;
}

}  // namespace koravent::shell
