/*
 * Downloads one body through curl, with a new handle for each address in a redirect chain.
 * http_download() checks the address, prepares the handle and runs the transfer; meanwhile curl
 * calls take_chunk() and abort_when_stopping() on the same thread, both with the current Hop as
 * their state. The sink may already hold part of the body when a failure is returned.
 */
#include "desktop_common/http_download.h"

#include <curl/curl.h>

#include "desktop_common/curl_easy.h"

namespace koravent {
namespace {

constexpr std::string_view kNetworkFailed = "The download failed.";
constexpr std::string_view kTooLarge = "The download is larger than allowed.";
constexpr std::string_view kRefusedAddress = "The download address is not allowed.";

struct Hop {
  CURL* handle = nullptr;
  const DownloadRequest* request = nullptr;
  const DownloadSink* sink = nullptr;
  const std::atomic<bool>* stopping = nullptr;
  std::size_t received = 0;
  bool started = false;
  bool too_large = false;

  long status() const {
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  // Does its work once per hop, before the sink gets a byte. An announced length over the limit
  // fails at once: with max_bytes 1000 and a length of 5000 the sink hears nothing. The length is
  // -1 when the server names none; the sink then gets nullopt and take_chunk() enforces the limit
  // by counting.
  bool start() {
    if (started) return true;
    started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0 && static_cast<std::uint64_t>(length) > request->max_bytes) {
      too_large = true;
      return false;
    }
    if (sink->started) {
      sink->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    }
    return true;
  }
};

std::size_t take_chunk(char* data, std::size_t size, std::size_t count, void* user) {
  auto* hop = static_cast<Hop*>(user);
  const std::size_t bytes = size * count;
  const long status = hop->status();
  // A redirect's own body is not the download.
  if (status >= 300 && status < 400) return bytes;
  // Returning fewer bytes than curl offered makes it end the transfer with a write error.
  if (status < 200 || status >= 300 || !hop->start()) return 0;
  if (hop->received + bytes > hop->request->max_bytes) {
    hop->too_large = true;
    return 0;
  }
  hop->received += bytes;
  return hop->sink->chunk(std::string_view(data, bytes)) ? bytes : 0;
}

int abort_when_stopping(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* hop = static_cast<const Hop*>(user);
  return hop->stopping != nullptr && hop->stopping->load() ? 1 : 0;
}

// curl keeps the address of `hop`, so it must stay in place until the transfer ends. Redirects
// stay off so that http_download() can check each address itself, and NOPROGRESS must be 0 or curl
// would never call abort_when_stopping().
bool prepare(CURL* h, const std::string& url, const DownloadRequest& request, Hop& hop) {
  return curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK && set_internet_reach(h) &&
         curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                          static_cast<long>(request.connect_timeout.count())) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, request.low_speed_bytes) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                          static_cast<long>(request.low_speed_time.count())) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, take_chunk) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abort_when_stopping) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_XFERINFODATA, &hop) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
}

}  // namespace

Result<Done> http_download(const DownloadRequest& request, const DownloadSink& sink,
                           const std::atomic<bool>* stopping) {
  initialise_curl_once();

  std::string url = request.url;
  // A max_redirects of 5 allows six requests; a redirect in the sixth answer ends in the failure
  // below the loop.
  for (int hops = 0; hops <= request.max_redirects; ++hops) {
    if (!request.allowed || !request.allowed(url)) return fail(std::string(kRefusedAddress));
    CurlEasy easy;
    if (easy.handle == nullptr) return fail(std::string(kNetworkFailed));
    Hop hop{easy.handle, &request, &sink, stopping};
    if (!prepare(easy.handle, url, request, hop)) return fail(std::string(kNetworkFailed));

    const CURLcode done = curl_easy_perform(easy.handle);
    // Tested before the curl code, since stopping for size also shows up there as an error.
    if (hop.too_large) return fail(std::string(kTooLarge));
    if (done != CURLE_OK) return fail(std::string(kNetworkFailed));
    const long status = hop.status();
    if (status >= 300 && status < 400) {
      char* next = nullptr;
      curl_easy_getinfo(easy.handle, CURLINFO_REDIRECT_URL, &next);
      if (next == nullptr) return fail(std::string(kNetworkFailed));
      // The text belongs to the handle, which is cleaned up at the end of this pass, so it is
      // copied first.
      url = next;
      continue;
    }
    if (status < 200 || status >= 300) return fail(std::string(kNetworkFailed));
    if (!hop.start()) return fail(std::string(kTooLarge));
    return Done{};
  }
  return fail(std::string(kNetworkFailed));
}

}  // namespace koravent
