/*
 * Writes request outcomes to standard error, one fprintf per line. Finished requests come together
 * in log_request_line, failures in the two log_failure forms, which share cause_line. Texts are
 * cut to a fixed length before printing, so a long target cannot flood the log.
 */
#include "services/service_common/request_log.h"

#include <cstdio>
#include <string>

#include "server/unicode_text.h"

namespace koravent::services {

void log_request(const server::HttpRequest& request, const std::string& client, unsigned status,
                 std::chrono::steady_clock::duration took) {
  log_request_line(request.method_string(), request.target(), client, status, took);
}

void log_request_line(std::string_view method, std::string_view path, const std::string& client,
                      unsigned status, std::chrono::steady_clock::duration took,
                      std::string_view note) {
  // Without a '?' find gives npos, and substr then keeps the whole path.
  path = path.substr(0, path.find('?'));
  const std::string shown(path.substr(0, 200));
  // Whole milliseconds and a three-digit remainder: 12045 microseconds print as "12.045 ms", where
  // the zero padding keeps it from reading 12.45.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
  std::fprintf(stderr, "%s %s %s %u %lld.%03lld ms%s%s\n", client.c_str(),
               std::string(method).c_str(), shown.c_str(), status,
               static_cast<long long>(micros / 1000), static_cast<long long>(micros % 1000),
               note.empty() ? "" : " ", std::string(note.substr(0, 200)).c_str());
}

namespace {

std::string cause_line(std::string_view cause) {
  // The cut comes first, so the 300 bytes are counted on the raw cause.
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
