/*
 * Checks how propresenter_url turns a typed host, a port and a path into either a URL or a refusal
 * text. One table holds all the rows, and a single loop runs them, comparing whichever of the two
 * results came back with one expected string. The table covers trimming and brackets of the host,
 * its length limit, the order of the checks and the percent-encoding of the path.
 */
#include "propresenter/propresenter_address.h"

#include <gtest/gtest.h>

namespace koravent::propresenter {
namespace {

struct Case {
  std::string host;
  std::uint16_t port;
  std::string path;
  // The URL, or the refusal text.
  std::string expected;
};

// The texts are compared in full, so a change of wording in the code under test must be repeated
// here.
const std::string kHost = "Enter a valid ProPresenter computer address.";
const std::string kPort = "Enter a valid ProPresenter API port.";
const std::string kPath = "That ProPresenter operation is not supported.";

TEST(ProPresenterAddress, ChecksInOrderThenTheUrl) {
  // 249 letters and the 4 bytes of ".lan" make 253, the longest host accepted; 250 letters make
  // 254, which is refused.
  const std::string name253 = std::string(249, 'a') + ".lan";
  const std::string name254 = std::string(250, 'a') + ".lan";
  // In the path, a % followed by two hex digits counts as already encoded and stays, as in %3F,
  // while the % of "100%" and "%zz" becomes %25. A raw ? or # is refused instead of encoded. The
  // long bracketed hosts add up to 1 + 249 + 3 = 253 bytes, then 254.
  const std::vector<Case> cases{
      {" 192.168.1.20 ", 1025, "/v1/macros", "http://192.168.1.20:1025/v1/macros"},
      {"\t127.0.0.1\n", 50001, "/v1/macros", "http://127.0.0.1:50001/v1/macros"},
      {"fe80::1", 50001, "/v1/macros", "http://[fe80::1]:50001/v1/macros"},
      {"[fe80::1]", 50001, "/v1/macros", "http://[fe80::1]:50001/v1/macros"},
      {"[::1]", 80, "/v1/macros", "http://[::1]:80/v1/macros"},
      {"pro_presenter-1.local", 1, "/v1/macros", "http://pro_presenter-1.local:1/v1/macros"},
      {name253, 1, "/v1/macros", "http://" + name253 + ":1/v1/macros"},
      {name254, 1, "/v1/macros", kHost},
      // Brackets count in the 253 bytes.
      {"[" + std::string(249, '1') + "::]", 1, "/v1/macros",
       "http://[" + std::string(249, '1') + "::]:1/v1/macros"},
      {"[" + std::string(250, '1') + "::]", 1, "/v1/macros", kHost},
      {"", 50001, "/v1/macros", kHost},
      {"   ", 50001, "/v1/macros", kHost},
      {"192.168 .1.20", 50001, "/v1/macros", kHost},
      {"host/path", 50001, "/v1/macros", kHost},
      {"caf\xC3\xA9", 50001, "/v1/macros", kHost},
      {"[", 50001, "/v1/macros", kHost},
      {"[]", 50001, "/v1/macros", kHost},
      {"[a b]", 50001, "/v1/macros", kHost},
      {"[abc]", 50001, "/v1/macros", kHost},
      {"[::1", 50001, "/v1/macros", kHost},
      // The host is checked first, then the port, then the path.
      {"a b", 0, "/x", kHost},
      {"127.0.0.1", 0, "/x", kPort},
      {"127.0.0.1", 0, "/v1/macros", kPort},
      {"127.0.0.1", 1, "/v1/macros?x=1", kPath},
      {"127.0.0.1", 1, "/v1/macro/a/../trigger", kPath},
      {"127.0.0.1", 1, "/v1/macro/a#/trigger", kPath},
      {"127.0.0.1", 1, "/v1/macro/a/fire", kPath},
      {"127.0.0.1", 1, "/v1/macro/", kPath},
      {"127.0.0.1", 1, "/v1/macros/", kPath},
      {"127.0.0.1", 1, "/v1/macro/trigger", "http://127.0.0.1:1/v1/macro/trigger"},
      {"127.0.0.1", 1, "/v1/macro/a%3Fb%23c/trigger",
       "http://127.0.0.1:1/v1/macro/a%3Fb%23c/trigger"},
      // Bytes the page did not encode are encoded here, once.
      {"127.0.0.1", 1, "/v1/macro/a b/trigger", "http://127.0.0.1:1/v1/macro/a%20b/trigger"},
      {"127.0.0.1", 1, "/v1/macro/caf\xC3\xA9/trigger",
       "http://127.0.0.1:1/v1/macro/caf%C3%A9/trigger"},
      {"127.0.0.1", 1, "/v1/macro/a\r\nX: y/trigger",
       "http://127.0.0.1:1/v1/macro/a%0D%0AX%3A%20y/trigger"},
      {"127.0.0.1", 1, "/v1/macro/100%/trigger", "http://127.0.0.1:1/v1/macro/100%25/trigger"},
      {"127.0.0.1", 1, "/v1/macro/%zz~-._/trigger",
       "http://127.0.0.1:1/v1/macro/%25zz~-._/trigger"},
  };
  for (const auto& c : cases) {
    // A mismatch does not stop the loop, so the trace is what tells which row failed.
    SCOPED_TRACE(c.host + " " + std::to_string(c.port) + " " + c.path);
    const auto url = propresenter_url(c.host, c.port, c.path);
    EXPECT_EQ(url ? url.value() : url.error(), c.expected);
  }
}

}  // namespace
}  // namespace koravent::propresenter
