// A stand-in ProPresenter on loopback: the two API paths it offers, and a few misbehaving
// answers chosen by the macro id. Records the request line of every request it reads.
#pragma once

#include <string>

#include "support/stand_in_http.h"

namespace koravent::propresenter::testing {

using koravent::testing::http_answer;

// Macro entries shaped as ProPresenter's API writes them.
inline const std::string kMacrosBody =
    R"([{"id":{"uuid":"A1","name":"Walk in","index":0},"color":{}},)"
    R"({"id":{"uuid":"B2","name":"Close","index":1},"color":{}}])";

// The answer for one request line; empty: say nothing and hold the connection.
inline std::string stand_in_answer(const std::string& line) {
  const auto target = [&] {
    const auto first = line.find(' ');
    const auto last = line.rfind(' ');
    return line.substr(first + 1, last - first - 1);
  }();
  if (target == "/v1/macros") return http_answer("200 OK", kMacrosBody);
  if (target == "/v1/macro/missing/trigger") return http_answer("404 Not Found", R"({"error":1})");
  if (target == "/v1/macro/empty/trigger") return http_answer("200 OK", "");
  if (target == "/v1/macro/text/trigger") return http_answer("200 OK", "triggered");
  if (target == "/v1/macro/moved/trigger") {
    return http_answer("302 Found", "", "Location: /v1/macros\r\n");
  }
  if (target == "/v1/macro/silent/trigger") return "";
  if (target == "/v1/macro/stall/trigger") {
    // The status line and half the body, then nothing.
    return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"half\":";
  }
  if (target == "/v1/macro/big/trigger") {
    return http_answer("200 OK", "\"" + std::string(5 * 1024 * 1024, 'x') + "\"");
  }
  return "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
}

class StandInProPresenter : public koravent::testing::StandInHttp {
 public:
  explicit StandInProPresenter(const boost::asio::ip::address& address)
      : StandInHttp(address, [](const koravent::testing::SeenRequest& request) {
          return stand_in_answer(request.request_line());
        }) {}
};

}  // namespace koravent::propresenter::testing
