#include "services/service_common/request_log.h"

#include <cstdio>
#include <string>

namespace koravent::services {

void log_request(const server::HttpRequest& request, const std::string& client, unsigned status,
                 std::chrono::steady_clock::duration took) {
  std::string_view target = request.target();
  target = target.substr(0, target.find('?'));
  const std::string path(target.substr(0, 200));
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
  std::fprintf(stderr, "%s %s %s %u %lld.%03lld ms\n", client.c_str(),
               std::string(request.method_string()).c_str(), path.c_str(), status,
               static_cast<long long>(micros / 1000), static_cast<long long>(micros % 1000));
}

}  // namespace koravent::services
