/*
 * Holds the curl set-up that separate transfers share: one process-wide initialisation and the
 * options for internet access.
 */
#include "desktop_common/curl_easy.h"

#include <mutex>

namespace koravent {

void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool set_internet_reach(CURL* handle) {
  // Stops at the first option curl refuses; after false the handle is only partly set and must not
  // be used for a transfer.
  return curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https,http") == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
}

}  // namespace koravent
