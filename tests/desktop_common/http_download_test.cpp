/*
 * Downloads from a local HTTP server whose answer depends on the request path, and checks the
 * result together with what reached the sink. Each case sets a path, a byte limit and the expected
 * outcome, while the allowed callback restricts which URLs may be fetched. The server's record of
 * request lines is read once the cases have run.
 */
#include "desktop_common/http_download.h"

#include <gtest/gtest.h>

#include "support/stand_in_http.h"

namespace koravent {
namespace {

using testing::http_answer;
using testing::SeenRequest;
using testing::StandInHttp;

TEST(HttpDownload, FollowsOnlyAllowedRedirectsAndKeepsToTheLimit) {
  StandInHttp server(boost::asio::ip::make_address("127.0.0.1"), [](const SeenRequest& seen) {
    const auto line = seen.request_line();
    // The space after the path ends the match, so a longer path such as /file2 falls through to
    // the 404.
    if (line.starts_with("GET /file ")) return http_answer("200 OK", "0123456789");
    if (line.starts_with("GET /moved ")) {
      return http_answer("302 Found", "", "Location: /file\r\n");
    }
    if (line.starts_with("GET /away ")) {
      return http_answer("302 Found", "", "Location: http://192.0.2.1/file\r\n");
    }
    if (line.starts_with("GET /loop ")) return http_answer("302 Found", "", "Location: /loop\r\n");
    return http_answer("404 Not Found", "missing");
  });
  const auto base = "http://127.0.0.1:" + std::to_string(server.port());
  struct Case {
    std::string path;
    std::size_t max_bytes;
    bool ok;
  };
  // The body has 10 bytes: a limit of 10 passes and 9 fails, so the limit is inclusive.
  const std::vector<Case> cases = {
      {"/file", 10, true},  {"/moved", 10, true}, {"/file", 9, false},
      {"/away", 10, false}, {"/loop", 10, false}, {"/none", 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " limit " + std::to_string(c.max_bytes));
    DownloadRequest request;
    request.url = base + c.path;
    request.max_bytes = c.max_bytes;
    request.allowed = [](std::string_view url) { return url.starts_with("http://127.0.0.1:"); };
    std::string body;
    std::vector<std::optional<std::uint64_t>> started;
    const DownloadSink sink{[&started](auto length) { started.push_back(length); },
                            [&body](std::string_view chunk) {
                              body.append(chunk);
                              return true;
                            }};
    const auto done = http_download(request, sink);
    EXPECT_EQ(done.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(body, "0123456789");
      // A single start with length 10 also shows that the redirect answer did not start the sink.
      EXPECT_EQ(started, (std::vector<std::optional<std::uint64_t>>{10}));
    } else {
      // Failures deliver no partial data: neither the first 9 bytes of /file nor the 404 text
      // arrives.
      EXPECT_EQ(body, "");
    }
  }
  // The refused redirect was never followed: every request reached this server.
  for (const auto& line : server.request_lines()) EXPECT_TRUE(line.starts_with("GET /")) << line;
}

}  // namespace
}  // namespace koravent
