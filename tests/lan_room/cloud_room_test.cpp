// create_cloud_collaboration_room: its checks, its reading of the relay's answer, and the request
// as a stand-in relay on loopback sees it (what the real relay cannot be made to do).
#include "lan_room/cloud_room_command.h"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>
#include <cstdlib>
#include <future>
#include <mutex>
#include <sstream>

#include "desktop_common/runtime.h"
#include "lan_room/relay_address.h"
#include "support/stand_in_http.h"

namespace koravent::lan_room {
namespace {

using koravent::testing::http_answer;
using koravent::testing::SeenRequest;
using koravent::testing::StandInHttp;

const std::string kHttps = "cloud relay URL must use HTTPS";
const std::string kInvalidUrl = "invalid relay URL";
const std::string kInvalidDescriptor = "relay returned an invalid room descriptor";
const std::string kUnreached = "unable to reach the Koravent relay";

const std::string kRelayBody =
    R"({"roomId":"r1","expiresInSeconds":7200,"mediaUrl":"https://r/m","protocolUrl":"https://r/p",)"
    R"("pastorUrl":"https://r/e","observerUrl":"https://r/o","mediaSocketUrl":"wss://r/s"})";

// Folds success and refusal into one string, so a row needs a single expected text. Serializing
// keeps the members in insertion order, which makes the comparison depend on the descriptor's
// member order as well.
std::string text_of(const Result<boost::json::value>& result) {
  return result ? boost::json::serialize(result.value()) : result.error();
}

// The descriptor the page gets for kRelayBody from the relay at `relay_url`.
std::string cloud_descriptor(const std::string& relay_url) {
  // Transport, port and pin are fixed; apart from the address, the rest comes from the relay's
  // body, with `roomId` turned into `sessionId`. `relay_url` appears exactly as given, blanks and
  // path included, and is pasted in without JSON escaping, so it must hold no quotes or
  // backslashes.
  return R"({"transport":"cloud","sessionId":"r1","port":0,"localAddress":")" + relay_url +
         R"(","mediaUrl":"https://r/m","protocolUrl":"https://r/p","pastorUrl":"https://r/e",)"
         R"("observerUrl":"https://r/o","expiresInSeconds":7200,"pin":"",)"
         R"("mediaSocketUrl":"wss://r/s"})";
}

TEST(RelayRoomsUrl, KeepsTheRelaysOriginAndRefusesPlainHttpBeyondLoopback) {
  struct Row {
    std::string relay;
    std::string expected;  // the rooms address, or the refusal
  };
  // Blanks around the address are trimmed, including the no-break and ideographic spaces written
  // as UTF-8 bytes. Scheme and host come out in lower case, port and user part stay, and path,
  // query and fragment give way to /v1/rooms.
  const Row rows[] = {
      {" https://relay.example ", "https://relay.example/v1/rooms"},
      {"\xC2\xA0https://relay.example/\xE3\x80\x80", "https://relay.example/v1/rooms"},
      {"https://relay.example/base?x=1#part", "https://relay.example/v1/rooms"},
      {"HTTPS://user:pw@Relay.Example:8443/a/b", "https://user:pw@relay.example:8443/v1/rooms"},
      {"http://localhost", "http://localhost/v1/rooms"},
      {"http://LOCALHOST:8080/x", "http://localhost:8080/v1/rooms"},
      {"http://127.0.0.1", "http://127.0.0.1/v1/rooms"},
      {"http://127.0.0.1:9", "http://127.0.0.1:9/v1/rooms"},
      {"http://[::1]", "http://[::1]/v1/rooms"},
      {"http://[::1]:9", "http://[::1]:9/v1/rooms"},
      {"http://relay.example", kHttps},
      {"http://127.0.0.2", kHttps},
      {"http://localhost.example", kHttps},
      {"ws://127.0.0.1:9", kHttps},
      {"wss://relay.example", kHttps},
      {"ftp://relay.example", kHttps},
      {"relay.example", kInvalidUrl},
      {"", kInvalidUrl},
      {"   ", kInvalidUrl},
      {"https://", kInvalidUrl},
      {"https:relay", kInvalidUrl},
      {"https://relay example", kInvalidUrl},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.relay);
    const auto url = relay_rooms_url(row.relay);
    EXPECT_EQ(url ? url.value() : url.error(), row.expected);
  }
}

TEST(CloudRoomReply, GivesTheFixedTextOfEveryOutcome) {
  using Outcome = HttpAnswer::Outcome;
  const std::string relay = "https://relay.example";
  struct Row {
    HttpAnswer answer;
    std::string expected;
  };
  // A 204 counts as success and then fails for want of a body. Two copies of the body in a row are
  // refused, so nothing may follow the JSON object. For 401, 403 and 503 the text is fixed; the
  // other refusals add the status phrase, with a placeholder for codes such as 599 that have none.
  const Row rows[] = {
      {{Outcome::Unprepared, 0, std::nullopt}, "unable to initialise secure relay client"},
      {{Outcome::Unreached, 0, std::nullopt}, kUnreached},
      {{Outcome::Answered, 200, kRelayBody}, cloud_descriptor(relay)},
      {{Outcome::Answered, 201, kRelayBody}, cloud_descriptor(relay)},
      {{Outcome::Answered, 204, ""}, kInvalidDescriptor},
      // Cut short, too long or timed out while the body was read.
      {{Outcome::Answered, 200, std::nullopt}, kInvalidDescriptor},
      {{Outcome::Answered, 200, kRelayBody + kRelayBody}, kInvalidDescriptor},
      {{Outcome::Answered, 401, kRelayBody},
       "Your account session has expired. Sign in again to create an internet room."},
      {{Outcome::Answered, 403, std::nullopt},
       "Your organisation role cannot create an internet room. Ask an owner or admin for "
       "operator access."},
      {{Outcome::Answered, 503, std::nullopt},
       "Account verification is temporarily unavailable. Try again, or use a local room."},
      {{Outcome::Answered, 404, kRelayBody}, "relay refused room creation (404 Not Found)"},
      {{Outcome::Answered, 502, std::nullopt}, "relay refused room creation (502 Bad Gateway)"},
      {{Outcome::Answered, 599, std::nullopt},
       "relay refused room creation (599 <unknown status code>)"},
      {{Outcome::Answered, 199, kRelayBody},
       "relay refused room creation (199 <unknown status code>)"},
      {{Outcome::Answered, 300, kRelayBody}, "relay refused room creation (300 Multiple Choices)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer.status);
    EXPECT_EQ(text_of(cloud_room_reply(row.answer, relay)), row.expected);
  }
}

// Our three headers as the relay read them, in their order: "name: value".
std::vector<std::string> relay_headers(const SeenRequest& request) {
  std::vector<std::string> found;
  std::istringstream lines(request.head);
  std::string line;
  while (std::getline(lines, line)) {
    // getline splits at the line feed and leaves the carriage return, which would otherwise end up
    // in the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first colon ends the name, so a value may contain more of them. The request line is
    // skipped here because `POST /v1/rooms HTTP/1.1` has none.
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "x-koravent-organisation" && name != "x-koravent-feature" &&
        name != "authorization") {
      continue;
    }
    // An empty value is kept as the name, a colon and a blank, so a header sent empty differs from
    // one not sent at all.
    const auto value = line.find_first_not_of(' ', colon + 1);
    found.push_back(name + ": " + (value == std::string::npos ? "" : line.substr(value)));
  }
  return found;
}

// The line breaks on both sides force a whole-line match: looking for `Content-Length: 0` does not
// find `Content-Length: 05`. The search respects case.
bool has_header_line(const SeenRequest& request, const std::string& line) {
  return request.head.find("\r\n" + line + "\r\n") != std::string::npos;
}

class CloudRoomCall : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stand-in is reached directly, as a relay on loopback would be.
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      unsetenv(name);
    }
  }

  void answer_with(std::string answer) {
    std::lock_guard hold(lock_);
    answer_ = std::move(answer);
  }

  // The test waits 30 seconds, longer than the 20 allowed to the request, so a request that times
  // out can report its own text before `no answer` takes its place. The callback shares the
  // promise, which therefore outlives an early return.
  std::string call(CloudRoomArguments arguments,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto reply = std::make_shared<std::promise<std::string>>();
    auto answered = reply->get_future();
    create_cloud_collaboration_room(
        outbound_, std::move(arguments), runtime_.executor(),
        [reply](Result<boost::json::value> result) { reply->set_value(text_of(result)); }, timeout);
    if (answered.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      return "no answer";
    }
    return answered.get();
  }

  std::string local(const std::string& tail = "") const {
    return "http://127.0.0.1:" + std::to_string(relay_.port()) + tail;
  }

  // Declared ahead of the relay, whose handler uses both: members are destroyed in reverse order,
  // so the lock and the answer outlast it.
  std::mutex lock_;
  std::string answer_;
  StandInHttp relay_{boost::asio::ip::address_v4::loopback(), [this](const SeenRequest&) {
                       std::lock_guard hold(lock_);
                       return answer_;
                     }};
  Runtime runtime_{2, {}};
  OutboundHttp outbound_{kOutboundHttpThreads};
};

TEST_F(CloudRoomCall, PostsOnceToTheRoomsPathWithTheHeadersInOrder) {
  using Headers = std::vector<std::string>;
  struct Row {
    const char* name;
    CloudRoomArguments arguments;
    std::string answer;
    std::string expected;
    Headers headers;
  };
  // 256 bytes is the longest organisation accepted; the refusals below use 257.
  const std::string organisation_256(256, 'o');
  // Cutting the opening brace off the relay's body and putting a padding member first gives a
  // well-formed object of more than 100 KiB, so its size is the ground for refusal, not its
  // syntax.
  const std::string padded_body =
      R"({"pad":")" + std::string(100 * 1024, ' ') + R"(",)" + kRelayBody.substr(1);
  // The headers show what absent values lead to: the feature falls back to collaboration, and a
  // missing organisation or key sends no header. A blank key counts as missing, but an empty
  // organisation is still sent. The key is trimmed, while the descriptor repeats the address with
  // its blanks.
  const Row rows[] = {
      {"everything given; blanks kept in the descriptor",
       {" " + local() + " ", " tok.en-1 ", "org-1", "internet-display"},
       http_answer("201 Created", kRelayBody),
       cloud_descriptor(" " + local() + " "),
       {"x-koravent-organisation: org-1", "x-koravent-feature: internet-display",
        "authorization: Bearer tok.en-1"}},
      {"nothing optional; the relay's own path and query give way",
       {local("/base?x=1#f"), std::nullopt, std::nullopt, std::nullopt},
       http_answer("200 OK", kRelayBody),
       cloud_descriptor(local("/base?x=1#f")),
       {"x-koravent-feature: collaboration"}},
      {"empty organisation sent, blank key not",
       {local(), " \t ", "", "collaboration"},
       http_answer("200 OK", kRelayBody),
       cloud_descriptor(local()),
       {"x-koravent-organisation: ", "x-koravent-feature: collaboration"}},
      {"longest organisation",
       {local(), std::nullopt, organisation_256, std::nullopt},
       http_answer("200 OK", kRelayBody),
       cloud_descriptor(local()),
       {"x-koravent-organisation: " + organisation_256, "x-koravent-feature: collaboration"}},
      {"no content",
       {local()},
       "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n",
       kInvalidDescriptor,
       {"x-koravent-feature: collaboration"}},
      {"body over 64 KiB",
       {local()},
       http_answer("200 OK", padded_body),
       kInvalidDescriptor,
       {"x-koravent-feature: collaboration"}},
      {"redirect not followed",
       {local()},
       http_answer("302 Found", "", "Location: " + local("/v1/rooms") + "\r\n"),
       "relay refused room creation (302 Found)",
       {"x-koravent-feature: collaboration"}},
      {"reason phrase from our table",
       {local()},
       http_answer("404 Nope", kRelayBody),
       "relay refused room creation (404 Not Found)",
       {"x-koravent-feature: collaboration"}},
      {"session refused",
       {local(), "bad"},
       http_answer("401 Unauthorized", ""),
       "Your account session has expired. Sign in again to create an internet room.",
       {"x-koravent-feature: collaboration", "authorization: Bearer bad"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    answer_with(row.answer);
    const auto before = relay_.requests().size();
    EXPECT_EQ(call(row.arguments), row.expected);
    const auto requests = relay_.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& request = requests.back();
    EXPECT_EQ(request.request_line(), "POST /v1/rooms HTTP/1.1");
    EXPECT_EQ(relay_headers(request), row.headers);
    EXPECT_TRUE(has_header_line(request, "Content-Length: 0")) << request.head;
    EXPECT_EQ(request.after_head, "");
  }
}

TEST_F(CloudRoomCall, RefusesBadArgumentsBeforeAnyConnection) {
  struct Row {
    CloudRoomArguments arguments;
    std::string expected;
  };
  // Line breaks, inner blanks and overlong values are refused for the organisation and the key, so
  // neither can start a header line of its own. An empty feature is refused too, unlike an absent
  // one. The string with a NUL is given its length, 5, or it would end after `org`.
  const Row rows[] = {
      {{local(), std::nullopt, std::string("org\r\nx-evil: 1")}, "invalid organisation id"},
      {{local(), std::nullopt, std::string("org\nx")}, "invalid organisation id"},
      {{local(), std::nullopt, std::string("org\0x", 5)}, "invalid organisation id"},
      {{local(), std::nullopt, std::string("org 1")}, "invalid organisation id"},
      {{local(), std::nullopt, std::string(257, 'o')}, "invalid organisation id"},
      {{local(), std::nullopt, std::nullopt, std::string("x")}, "invalid room feature"},
      {{local(), std::nullopt, std::nullopt, std::string("")}, "invalid room feature"},
      {{local(), std::string("tok en")}, "invalid creation key"},
      {{local(), std::string("tok\r\nen")}, "invalid creation key"},
      {{local(), std::string(16'385, 'k')}, "invalid creation key"},
      {{"http://relay.example"}, kHttps},
      {{"ws://127.0.0.1:" + std::to_string(relay_.port())}, kHttps},
      {{"relay.example"}, kInvalidUrl},
  };
  // A good answer stands ready, so a request that did go out would return a descriptor and not the
  // refusal.
  answer_with(http_answer("200 OK", kRelayBody));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(call(row.arguments), row.expected);
  }
  EXPECT_TRUE(relay_.requests().empty());
}

TEST_F(CloudRoomCall, ASilentRelayRunsOutOfTime) {
  answer_with("");
  // One second is the request's own limit, well within the wait in call(). The request does
  // arrive, yet the text is the same as for a relay that cannot be reached.
  EXPECT_EQ(call({local()}, std::chrono::seconds(1)), kUnreached);
  EXPECT_EQ(relay_.requests().size(), 1u);
}

TEST_F(CloudRoomCall, AClosedPortIsNotReached) {
  // The address is read while the relay still listens; after the stop, its port has nothing behind
  // it.
  const auto closed = local();
  relay_.stop();
  EXPECT_EQ(call({closed}), kUnreached);
}

}  // namespace
}  // namespace koravent::lan_room
