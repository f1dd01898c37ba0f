#pragma once

#include <chrono>
#include <cstddef>

#include "server/clocks.h"

namespace koravent::server {

// Below this a body is a trickle: 8 KiB a second is far slower than any client that means to
// send (a 16 MiB upload within the request deadline needs over a megabyte a second), and far
// faster than a client that only holds a place.
inline constexpr std::size_t kWorkingPaceBytes = 8 * 1024;
// A sender that has gone quiet for this long is no longer sending, whatever it sent before.
inline constexpr std::chrono::milliseconds kQuietAfter{500};

// What a connection received lately, in steps of a second: enough to tell one receiving at a
// working pace from a trickle or a burst that stopped, and to rank the others by the progress
// they made recently.
class RecentProgress {
 public:
  explicit RecentProgress(MonotonicInstant since) : step_start_(since), last_(since) {}

  void add(std::size_t bytes, MonotonicInstant now);
  // A whole request was served at `now`: progress as much as a byte that came then.
  void served(MonotonicInstant now);
  // Bytes of the current step and the one before it; none once two steps went by without any.
  std::size_t recent(MonotonicInstant now) const;
  // Receiving at a working pace: a working pace's bytes lately, the last of them just now.
  bool working(MonotonicInstant now) const;
  // When bytes last came (or it began).
  MonotonicInstant last() const { return last_; }
  // Whether any byte came since it began.
  bool any() const { return any_; }

  // Of two that are not working, whether `a` made less progress lately and gives its place up
  // first: one that never sent a byte before one that did, then the one quiet longer (a trickle
  // outlasts one that stopped, a sender outlasts both).
  static bool gives_way_before(const RecentProgress& a, const RecentProgress& b);

 private:
  void roll(MonotonicInstant now);

  MonotonicInstant step_start_;
  MonotonicInstant last_;
  std::size_t step_bytes_ = 0;
  std::size_t previous_bytes_ = 0;
  bool any_ = false;
};

}  // namespace koravent::server
