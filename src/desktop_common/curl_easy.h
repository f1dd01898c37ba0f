#pragma once

#include <curl/curl.h>

namespace koravent {

// libcurl's process-wide set-up, done once before the first transfer of any caller.
void initialise_curl_once();

// One easy handle, cleaned up with its owner; null when curl could not make one.
struct CurlEasy {
  CURL* handle = curl_easy_init();
  CurlEasy() = default;
  CurlEasy(const CurlEasy&) = delete;
  CurlEasy& operator=(const CurlEasy&) = delete;
  ~CurlEasy() {
    if (handle != nullptr) curl_easy_cleanup(handle);
  }
};

// A transfer to the internet: http(s) only, the server's certificate and name checked against
// the system's store (curl's default here), proxies from the environment (curl reads it when
// none is set on the handle).
bool set_internet_reach(CURL* handle);

}  // namespace koravent
