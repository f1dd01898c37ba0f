#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/updater/install_root.h"
#include "shell/updater/release_offer.h"
#include "shell/updater/update_sources.h"

namespace koravent::shell {

// Runs a job off the runtime threads (the outbound HTTP pool); the flag turns true at shutdown.
using OffRuntime = std::function<void(std::function<void(const std::atomic<bool>& stopping)>)>;

// The program's self-update: checks the release information and installs a newer signed
// release into the per-user install. Both operations run on `off_runtime` and answer through
// their callback there.
class Updater {
 public:
  struct Parts {
    UpdateSources sources;
    // None: this program cannot replace itself, and makes no request.
    std::optional<InstallRoot> install;
    std::string running_version;
    OffRuntime off_runtime;
  };

  explicit Updater(Parts parts) : parts_(std::move(parts)) {}

  using Answer = std::function<void(Result<std::string> json)>;
  using Progress = std::function<void(std::string event_json)>;

  // Answers {"status": "unavailable" | "none"} or {"status": "available", "version",
  // "currentVersion", "body"?, "date"?}; a failure when the information cannot be had.
  void check(Answer answer);
  // Downloads, verifies and installs the release the last check offered under `version`;
  // answers null once it is current. Progress events: {"event": "Started", "data":
  // {"contentLength"?}}, {"event": "Progress", "data": {"chunkLength"}}, {"event": "Finished"}.
  void download_and_install(std::string version, Progress progress, Answer answer);

  // What a restart starts: the install's current version, or none for the running file.
  std::optional<std::filesystem::path> restart_executable() const;

 private:
  Result<std::string> run_check(const std::atomic<bool>& stopping);
  Result<std::string> run_install(const ReleaseOffer& offer, const Progress& progress,
                                  const std::atomic<bool>& stopping);

  Parts parts_;
  std::mutex offer_mutex_;
  std::optional<ReleaseOffer> offer_;
  std::atomic<bool> installing_{false};
};

}  // namespace koravent::shell
