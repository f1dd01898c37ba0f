#include "services/service_common/request_log.h"

#include <cstdio>
#include <string>

namespace koravent::services {

void log_request(const server::HttpRequest& request, const std::string& client, unsigned status,
                 std::chrono::steady_clock::duration took) {
  log_request_line(request.method_string(), request.target(), client, status, took);
}

void log_request_line(std::string_view method, std::string_view path, const std::string& client,
                      unsigned status, std::chrono::steady_clock::duration took,
                      std::string_view note) {
  path = path.substr(0, path.find('?'));
  const std::string shown(path.substr(0, 200));
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
  std::fprintf(stderr, "%s %s %s %u %lld.%03lld ms%s%s\n", client.c_str(),
               std::string(method).c_str(), shown.c_str(), status,
               static_cast<long long>(micros / 1000), static_cast<long long>(micros % 1000),
               note.empty() ? "" : " ", std::string(note.substr(0, 200)).c_str());
}

}  // namespace koravent::services
