#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace koravent {

// A GET whose body is handed over chunk by chunk as it arrives, for large files from the
// internet: system certificates, the environment's proxy, redirects followed one by one.
struct DownloadRequest {
  std::string url;
  // A longer body fails the download.
  std::size_t max_bytes = 0;
  // Asked for the first address and every redirect's before it is fetched.
  std::function<bool(std::string_view url)> allowed;
  std::chrono::milliseconds connect_timeout{15000};
  // Aborted once fewer than `low_speed_bytes` a second arrive for `low_speed_time`.
  long low_speed_bytes = 1024;
  std::chrono::seconds low_speed_time{30};
  int max_redirects = 5;
};

struct DownloadSink {
  // Once, before the first chunk (or at the end of an empty body), with the announced length.
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  // Each chunk of the body in order; false ends the download as failed.
  std::function<bool(std::string_view chunk)> chunk;
};

// Runs on the calling thread; `stopping` turning true aborts it. A status other than 2xx, a
// refused address, a body over the limit, a stall or a sink refusal are failures.
Result<Done> http_download(const DownloadRequest& request, const DownloadSink& sink,
                           const std::atomic<bool>* stopping = nullptr);

}  // namespace koravent
