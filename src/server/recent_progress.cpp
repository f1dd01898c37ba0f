/*
 * Measures a connection's pace with two byte counters, for the current step and the one before it,
 * instead of a list of arrivals. Writers roll the steps forward before they record; readers only
 * work out from the step's age which counters still count.
 */
#include "server/recent_progress.h"

namespace koravent::server {

namespace {

constexpr std::chrono::seconds kStep{1};

}  // namespace

void RecentProgress::roll(MonotonicInstant now) {
  if (now - step_start_ < kStep) return;
  // A step starts at the call that opens it, so steps may be longer than a second. After two
  // seconds or more the old bytes are too stale to keep.
  previous_bytes_ = now - step_start_ < 2 * kStep ? step_bytes_ : 0;
  step_bytes_ = 0;
  step_start_ = now;
}

void RecentProgress::add(std::size_t bytes, MonotonicInstant now) {
  roll(now);
  step_bytes_ += bytes;
  if (bytes > 0) {
    last_ = now;
    any_ = true;
  }
}

void RecentProgress::served(MonotonicInstant now) {
  roll(now);
  last_ = now;
  any_ = true;
}

std::size_t RecentProgress::recent(MonotonicInstant now) const {
  const auto age = now - step_start_;
  // Mirrors what roll() would do, without changing anything: past one second the current step's
  // bytes already count as the previous step's.
  if (age < kStep) return step_bytes_ + previous_bytes_;
  return age < 2 * kStep ? step_bytes_ : 0;
}

bool RecentProgress::working(MonotonicInstant now) const {
  // 6000 bytes, then 3000 more 1.2 s after the step began, make 9000, above 8192: working, until
  // 500 ms pass without more.
  return now - last_ < kQuietAfter && recent(now) >= kWorkingPaceBytes;
}

bool RecentProgress::gives_way_before(const RecentProgress& a, const RecentProgress& b) {
  if (a.any_ != b.any_) return !a.any_;
  return a.last_ < b.last_;
}

}  // namespace koravent::server
