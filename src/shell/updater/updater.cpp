/*
 * Checks for a newer release and installs it, with the last offer kept between the two operations.
 * A check downloads the release information, reads it against the running version and stores the
 * outcome in `offer_` under the mutex. An install starts only when the requested version equals
 * the stored one, so a successful check must come first. It downloads to a temporary file, reads
 * that back, verifies the signature and hands the file to install_release. Refusals are answered
 * at once on the caller's thread; the rest is answered from the job given to `off_runtime`.
 */
#include "shell/updater/updater.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "base/read_file.h"
#include "desktop_common/http_download.h"
#include "desktop_common/write_all.h"
#include "shell/updater/download_progress.h"
#include "shell/updater/minisign_check.h"
#include "shell/updater/update_failures.h"
#include "shell/updater/version_install.h"

namespace koravent::shell {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;

// Download limits: 1 MiB for the release information and 256 MiB for an archive. Both end up whole
// in memory, the archive when it is read back for the signature check, so raising a limit raises
// memory use too.
constexpr std::size_t kMaxReleaseInfoBytes = 1024 * 1024;
constexpr std::size_t kMaxArchiveBytes = 256 * 1024 * 1024;
constexpr std::string_view kUnavailable =
    "Software updates are not available in this build of Koravent.";
constexpr std::string_view kCheckFailed = "Koravent could not check for updates.";
constexpr std::string_view kNotOffered = "This update is not on offer; check for updates again.";
constexpr std::string_view kBusy = "An update is already being installed.";

std::string status_json(std::string_view status) {
  return json::serialize(json::object{{"status", status}});
}

std::string offer_json(const ReleaseOffer& offer, std::string_view running_version) {
  json::object answer{
      {"status", "available"}, {"version", offer.version}, {"currentVersion", running_version}};
  // Absent notes or date leave their key out of the answer instead of sending null.
  if (offer.notes) answer["body"] = *offer.notes;
  if (offer.published_at) answer["date"] = *offer.published_at;
  return json::serialize(answer);
}

std::string started_json(std::optional<std::uint64_t> length) {
  json::object data;
  if (length) data["contentLength"] = *length;
  return json::serialize(json::object{{"event", "Started"}, {"data", std::move(data)}});
}

std::string progress_json(std::uint64_t chunk_length) {
  return json::serialize(
      json::object{{"event", "Progress"}, {"data", json::object{{"chunkLength", chunk_length}}}});
}

// The download's file beside the versions, removed whatever happens.
struct IncomingFile {
  fs::path path;
  int fd = -1;
  explicit IncomingFile(fs::path where) : path(std::move(where)) {
    // O_EXCL makes the open fail when the name is already taken, so a file or link that exists
    // there is not written through. On failure `fd` stays -1, which run_install tests before it
    // downloads.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  ~IncomingFile() {
    if (fd >= 0) ::close(fd);
    ::unlink(path.c_str());
  }
  // Closes early so that a write error reported only at close is seen. `fd` is reset even when
  // close fails, which keeps the destructor from closing a number that may by then belong to
  // another file.
  bool close_file() {
    const bool closed = ::close(fd) == 0;
    fd = -1;
    return closed;
  }
};

}  // namespace

void Updater::check(Answer answer) {
  if (!parts_.install) {
    answer(status_json("unavailable"));
    return;
  }
  // The job keeps a plain `this`, so the Updater must outlive every job it has handed over.
  parts_.off_runtime([this, answer = std::move(answer)](const std::atomic<bool>& stopping) {
    answer(run_check(stopping));
  });
}

Result<std::string> Updater::run_check(const std::atomic<bool>& stopping) {
  std::string body;
  DownloadRequest request;
  request.url = parts_.sources.endpoint;
  request.max_bytes = kMaxReleaseInfoBytes;
  request.allowed = [this](std::string_view url) { return parts_.sources.allows(url); };
  const DownloadSink sink{nullptr, [&body](std::string_view chunk) {
                            body.append(chunk);
                            return true;
                          }};
  if (!http_download(request, sink, &stopping)) return fail(std::string(kCheckFailed));
  auto offer = read_release_offer(body, parts_.running_version);
  if (!offer) return fail(std::string(kCheckFailed));

  // Locked only after the download, so a slow network does not hold up download_and_install. A
  // check that finds nothing newer clears the earlier offer, while a failed check returned above
  // and leaves it in place.
  std::lock_guard lock(offer_mutex_);
  offer_ = offer.value();
  if (!offer_) return status_json("none");
  return offer_json(*offer_, parts_.running_version);
}

void Updater::download_and_install(std::string version, Progress progress, Answer answer) {
  if (!parts_.install) {
    answer(fail(std::string(kUnavailable)));
    return;
  }
  std::optional<ReleaseOffer> offer;
  {
    std::lock_guard lock(offer_mutex_);
    // Copied under the lock, so the install keeps its own address and signature even if another
    // check replaces `offer_` meanwhile.
    if (offer_ && offer_->version == version) offer = offer_;
  }
  if (!offer) {
    answer(fail(std::string(kNotOffered)));
    return;
  }
  // The exchange tests and sets in one step: of two simultaneous calls one reads false and goes
  // on, the other reads true and is refused.
  if (installing_.exchange(true)) {
    answer(fail(std::string(kBusy)));
    return;
  }
  parts_.off_runtime([this, offer = std::move(*offer), progress = std::move(progress),
                      answer = std::move(answer)](const std::atomic<bool>& stopping) {
    auto result = run_install(offer, progress, stopping);
    // Cleared before the answer goes out, so a caller that reacts to the answer by trying again is
    // not told an install is still running.
    installing_ = false;
    answer(std::move(result));
  });
}

Result<std::string> Updater::run_install(const ReleaseOffer& offer, const Progress& progress,
                                         const std::atomic<bool>& stopping) {
  IncomingFile incoming(parts_.install->root / incoming_name());
  if (incoming.fd < 0) return fail(std::string(kUpdateWriteFailed));

  ProgressMerger merger;
  DownloadRequest request;
  request.url = offer.url;
  request.max_bytes = kMaxArchiveBytes;
  request.allowed = [this](std::string_view url) { return parts_.sources.allows(url); };
  const DownloadSink sink{
      [&progress](std::optional<std::uint64_t> length) { progress(started_json(length)); },
      [&](std::string_view chunk) {
        if (!write_all(incoming.fd, chunk)) return false;
        if (auto merged = merger.add(chunk.size(), ProgressMerger::Clock::now())) {
          progress(progress_json(*merged));
        }
        return true;
      }};
  if (auto downloaded = http_download(request, sink, &stopping); !downloaded) {
    return Failure{downloaded.error()};
  }
  // Sends the bytes the merger has not reported yet, before "Finished" tells the page that the
  // download is over. Verification and installation still follow that event, so success is known
  // only from the answer.
  if (auto rest = merger.flush()) progress(progress_json(*rest));
  progress(json::serialize(json::object{{"event", "Finished"}}));
  // The file must be closed before it is read back; from here on the descriptor is no longer
  // usable.
  if (!incoming.close_file()) return fail(std::string(kUpdateWriteFailed));

  const auto archive = read_whole_file(incoming.path);
  if (!archive) return fail(std::string(kUpdateWriteFailed));
  // The signature is checked over the bytes read back from disk, and against a comment built from
  // the offered version, so the result depends on the version as well as the content. It has to
  // pass before install_release unpacks anything.
  if (auto checked = check_minisign(*archive, parts_.sources.public_key, offer.signature,
                                    release_comment(offer.version));
      !checked) {
    return Failure{checked.error()};
  }
  if (auto installed = install_release(*parts_.install, incoming.path, offer.version); !installed) {
    return Failure{installed.error()};
  }
  // The text of a JSON null, since answers are JSON and success has no data to carry.
  return std::string("null");
}

std::optional<fs::path> Updater::restart_executable() const {
  if (!parts_.install) return std::nullopt;
  return parts_.install->current_executable();
}

}  // namespace koravent::shell
