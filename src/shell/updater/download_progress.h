#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace koravent::shell {

// Merges the lengths of downloaded chunks so a page hears about them some twenty times a
// second however small the chunks are; nothing is lost, the sum stays exact.
class ProgressMerger {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ProgressMerger(std::chrono::milliseconds interval = std::chrono::milliseconds(50))
      : interval_(interval) {}

  // The merged length to report now, or none while the interval since the last report runs.
  std::optional<std::uint64_t> add(std::uint64_t chunk_length, Clock::time_point now);
  // What is held back, to report before the download is announced finished.
  std::optional<std::uint64_t> flush();

 private:
  std::chrono::milliseconds interval_;
  std::optional<Clock::time_point> last_report_;
  std::uint64_t pending_ = 0;
};

}  // namespace koravent::shell
