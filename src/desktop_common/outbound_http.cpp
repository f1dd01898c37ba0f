/*
 * Sends HTTP requests whose body is kept in memory, on the calling thread or on a pool.
 * http_request() sets up a curl handle, runs it and sorts the result into three outcomes:
 * Unprepared when the set-up failed, Unreached when no status came back, Answered otherwise.
 * OutboundHttp runs the same function on its pool threads and posts the answer to the executor the
 * caller named. Its one stop flag is shared by its transfers and jobs, and stop() sets it before
 * waiting for them.
 */
#include "desktop_common/outbound_http.h"

#include <curl/curl.h>

#include "desktop_common/curl_easy.h"

#include <boost/asio/post.hpp>
#include <memory>

namespace koravent {
namespace {

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  // curl_slist_append() returns null on failure and leaves the old list as it was, so `list`
  // changes only on success and the destructor frees what there is.
  bool add(const std::string& line) {
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (longer == nullptr) return false;
    list = longer;
    return true;
  }
};

struct Transfer {
  std::string body;
  std::size_t limit = 0;
  bool over_limit = false;
  const std::atomic<bool>* stopping = nullptr;
};

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // With a limit of 1000 and 900 bytes kept, a chunk of 200 is refused whole; http_request() then
  // reports the status without a body.
  if (transfer->body.size() + bytes > transfer->limit) {
    transfer->over_limit = true;
    return 0;  // ends the transfer: the rest would not be kept anyway
  }
  transfer->body.append(data, bytes);
  return bytes;
}

int abort_when_stopping(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* transfer = static_cast<const Transfer*>(user);
  return transfer->stopping != nullptr && transfer->stopping->load() ? 1 : 0;
}

// "Name: value" as curl takes it; an empty value needs "Name;", since "Name:" removes the header.
std::string header_line(const std::pair<std::string, std::string>& header) {
  if (header.second.empty()) return header.first + ";";
  return header.first + ": " + header.second;
}

bool set_reach(CURL* h, HttpReach reach) {
  switch (reach) {
    case HttpReach::OwnNetwork:
      // Plain http only, and NOPROXY "*" keeps the environment's proxy settings from applying to
      // any host.
      return curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_PROXY, "") == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_NOPROXY, "*") == CURLE_OK;
    case HttpReach::Internet:
      return set_internet_reach(h);
  }
  return false;
}

bool set_method(CURL* h, HttpMethod method, HeaderList& headers) {
  if (method == HttpMethod::Get) return true;
  // An empty body has no type: drop the form type curl would name.
  return curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_POSTFIELDS, "") == CURLE_OK && headers.add("Content-Type:");
}

}  // namespace

HttpAnswer http_request(const HttpRequest& request, const std::atomic<bool>* stopping) {
  initialise_curl_once();
  CurlEasy easy;
  if (easy.handle == nullptr) return HttpAnswer{HttpAnswer::Outcome::Unprepared, 0, std::nullopt};

  Transfer transfer;
  transfer.limit = request.max_body_bytes;
  transfer.stopping = stopping;
  HeaderList headers;
  CURL* h = easy.handle;
  bool prepared = curl_easy_setopt(h, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
  prepared = prepared && set_reach(h, request.reach);
  prepared = prepared && set_method(h, request.method, headers);
  for (const auto& header : request.headers)
    prepared = prepared && headers.add(header_line(header));
  // Comes after set_method() and the loop: the list is null until its first entry. curl keeps the
  // pointer without copying the entries, so `headers` must live until the transfer is over.
  prepared = prepared && curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list) == CURLE_OK;
  // A redirect is returned as the answer, with status 302 for example, and not followed.
  prepared = prepared && curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  // The path is sent as given: its encoding is the caller's.
  prepared = prepared && curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK;
  prepared = prepared && curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                                          static_cast<long>(request.timeout.count())) == CURLE_OK;
  // Signals cannot time out a resolve on a thread of its own.
  prepared = prepared && curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  prepared = prepared && curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keep_body) == CURLE_OK;
  prepared = prepared && curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  prepared =
      prepared && curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abort_when_stopping) == CURLE_OK;
  prepared = prepared && curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
  prepared = prepared && curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  if (!prepared) return HttpAnswer{HttpAnswer::Outcome::Unprepared, 0, std::nullopt};

  const CURLcode done = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // The status is judged before the curl code: a server that sent 200 and then stalled past the
  // timeout counts as Answered, but without a body.
  if (status <= 0) return HttpAnswer{HttpAnswer::Outcome::Unreached, 0, std::nullopt};

  HttpAnswer answer{HttpAnswer::Outcome::Answered, static_cast<unsigned>(status), std::nullopt};
  if (done == CURLE_OK && !transfer.over_limit) answer.body = std::move(transfer.body);
  return answer;
}

OutboundHttp::OutboundHttp(unsigned threads) : pool_(threads) {
  initialise_curl_once();
}

OutboundHttp::~OutboundHttp() {
  stop();
}

// `answer` runs on reply_on and not on the pool, so that executor must be running. If the request
// throws, the Unprepared result set beforehand is delivered. Call this before stop(); afterwards
// no pool thread is left to take the job.
void OutboundHttp::send(HttpRequest request, boost::asio::any_io_executor reply_on,
                        std::function<void(HttpAnswer)> answer) {
  boost::asio::post(pool_, [this, request = std::move(request), reply_on = std::move(reply_on),
                            answer = std::move(answer)]() mutable {
    HttpAnswer result{HttpAnswer::Outcome::Unprepared, 0, std::nullopt};
    // Nothing may escape a thread of the pool.
    try {
      result = http_request(request, &stopping_);
    } catch (...) {
    }
    boost::asio::post(reply_on, [answer = std::move(answer), result = std::move(result)]() mutable {
      answer(std::move(result));
    });
  });
}

// The job has to watch the flag it is given, since stop() waits until it returns.
void OutboundHttp::run(std::function<void(const std::atomic<bool>& stopping)> job) {
  boost::asio::post(pool_, [this, job = std::move(job)] {
    try {
      job(stopping_);
    } catch (...) {
    }
  });
}

void OutboundHttp::stop() {
  // Set before join(), which also waits for queued jobs; otherwise each transfer would run to its
  // end or timeout. A pool thread must not call this, as it would wait for itself.
  stopping_ = true;
  pool_.join();
}

}  // namespace koravent
