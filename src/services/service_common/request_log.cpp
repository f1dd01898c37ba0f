#include "services/service_common/request_log.h"

#include <cstdio>
#include <string>

#include "server/unicode_text.h"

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

namespace {

std::string cause_line(std::string_view cause) {
  return server::one_line(cause.substr(0, 300));
}

}  // namespace

void log_failure(const server::HttpRequest& request, std::string_view cause) {
  std::string_view target = request.target();
  target = target.substr(0, target.find('?'));
  std::fprintf(stderr, "%s %s failed: %s\n", std::string(request.method_string()).c_str(),
               std::string(target.substr(0, 200)).c_str(), cause_line(cause).c_str());
}

void log_failure(std::string_view cause) {
  std::fprintf(stderr, "a request failed: %s\n", cause_line(cause).c_str());
}

}  // namespace koravent::services
