/*
 * Sends raw HTTP and WebSocket requests to a live room over loopback and checks the answers. The
 * first tests cover the served pages and which refusal takes precedence; later ones cover the edge
 * of the join window, broken requests, the header size limit and the limit on PIN guesses. The
 * clock is moved by hand, and since one room serves a whole test, refused PINs add up across its
 * requests. The last test calls the query parser alone, without a server.
 */
#include <gtest/gtest.h>

#include "lan_room/room_routes.h"
#include "room_fixture.h"

namespace koravent::lan_room {
namespace {

using namespace std::chrono_literals;
using testing::plain_get;
using testing::raw_exchange;
using testing::socket_request;
using testing::upgrade_from;

class RoomRoutesTest : public testing::RoomTest {
 protected:
  testing::RawAnswer get(const std::string& target) {
    return raw_exchange(port_, plain_get(target, port_));
  }
  testing::RawAnswer upgrade(const std::string& target) {
    return raw_exchange(port_, socket_request(target, port_));
  }
  // The query brings its own question mark, so an empty one gives a target with no query at all.
  // at() throws on a misspelt role, where operator[] would quietly insert an empty token.
  std::string ws(const std::string& role, const std::string& query) {
    return "/ws/" + tokens_.at(role) + query;
  }
  static std::vector<std::string> names(const testing::RawAnswer& answer) {
    std::vector<std::string> names;
    for (const auto& [name, value] : answer.headers) names.push_back(name);
    return names;
  }
  static std::string header(const testing::RawAnswer& answer, const std::string& name) {
    for (const auto& [n, value] : answer.headers) {
      if (n == name) return value;
    }
    return "<none>";
  }
};

TEST_F(RoomRoutesTest, HealthAnswersTheSameBeforeAndAfterTheWindow) {
  for (int round = 0; round < 2; ++round) {
    const auto answer = get("/health");
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.response.result_int(), 200);
    EXPECT_EQ(answer.response.body(),
              R"({"dravemil":"collaboration","protocolVersion":1,"status":"available"})");
    EXPECT_EQ(header(answer, "content-type"), "application/json");
    clocks_.advance(kRoomJoinWindow);
  }
}

TEST_F(RoomRoutesTest, JoinServesThePageOfTheLinkWithItsHeadersInOrder) {
  const auto answer = get("/join/" + tokens_["pastor"]);
  ASSERT_TRUE(answer.answered);
  EXPECT_EQ(answer.response.result_int(), 200);
  const auto expected_order =
      std::vector<std::string>{"content-type", "cache-control", "referrer-policy",
                               "content-security-policy", "x-content-type-options"};
  auto served = names(answer);
  // Cutting to the shorter length ignores headers after the first five but never pads: a reply
  // with too few still fails the comparison.
  served.resize(std::min(served.size(), expected_order.size()));
  EXPECT_EQ(served, expected_order);
  EXPECT_EQ(header(answer, "content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(header(answer, "cache-control"), "no-store");
  EXPECT_EQ(header(answer, "referrer-policy"), "no-referrer");
  // The comparison with the constant would follow an edit of the policy unnoticed; the fixed
  // length catches one that changes its size.
  EXPECT_EQ(header(answer, "content-security-policy").size(), 169u);
  EXPECT_EQ(header(answer, "content-security-policy"), kJoinPageSecurityPolicy);
  EXPECT_EQ(header(answer, "x-content-type-options"), "nosniff");

  const auto& page = answer.response.body();
  for (const char* placeholder : {"__ROOM_ID__", "__TOKEN__", "__ROLE__"}) {
    EXPECT_EQ(page.find(placeholder), std::string::npos) << placeholder;
  }
  EXPECT_NE(page.find(session_), std::string::npos);
  EXPECT_NE(page.find(tokens_["pastor"]), std::string::npos);
  const auto first_role = page.find("pastor");
  ASSERT_NE(first_role, std::string::npos);
  EXPECT_NE(page.find("pastor", first_role + 1), std::string::npos) << "the role appears twice";
}

// One request and the answer it must get. The request is built by a function when its turn comes.
// A 404 case must give a body, even an empty one, since the loop builds a string from it.
struct RouteCase {
  const char* name;
  std::function<std::string()> request;
  bool after_window;
  int status;
  const char* body;  // nullptr: not compared
};

// The table fixes which check wins when several would fail. On the socket route a missing query or
// a plain GET gets 400 even after the window; the window's 410 beats a wrong PIN's 401; and the
// right PIN on an unknown token gets the same 401 as a wrong PIN. On the join route the window is
// checked before the token, so an unknown token after it gets 410, not 404.
TEST_F(RoomRoutesTest, AnswerEachRefusalWithItsStatusInTheFixedOrder) {
  const std::string wrong_pin = pin_ == "000000" ? "000001" : "000000";
  // Fewer than ten refused PINs in all, so the guessing limit never answers here.
  const std::vector<RouteCase> cases = {
      {"join of an unknown token",
       [&] { return plain_get("/join/" + std::string(32, 'a'), port_); }, false, 404,
       "Invalid or expired Koravent link"},
      {"join after the window", [&] { return plain_get("/join/" + tokens_["media"], port_); }, true,
       410, "This Koravent session has expired"},
      {"join of an unknown token after the window", [&] { return plain_get("/join/nope", port_); },
       true, 410, "This Koravent session has expired"},
      {"an unrouted path", [&] { return plain_get("/admin", port_); }, false, 404, ""},
      {"join without a token", [&] { return plain_get("/join/", port_); }, false, 404, ""},
      {"join with two segments",
       [&] { return plain_get("/join/" + tokens_["media"] + "/x", port_); }, false, 404, ""},
      {"a POST to health",
       [&] { return "POST /health HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"; }, false, 405,
       ""},
      {"a socket without query", [&] { return socket_request(ws("media", ""), port_); }, false, 400,
       nullptr},
      {"a socket without query after the window",
       [&] { return socket_request(ws("media", ""), port_); }, true, 400, nullptr},
      {"a socket with the pin twice",
       [&] { return socket_request(ws("media", "?pin=" + pin_ + "&pin=" + pin_), port_); }, false,
       400, nullptr},
      {"a plain GET of the socket with the right pin",
       [&] { return plain_get(ws("media", "?pin=" + pin_), port_); }, false, 400, nullptr},
      {"a plain GET of the socket after the window",
       [&] { return plain_get(ws("media", "?pin=" + pin_), port_); }, true, 400, nullptr},
      {"another socket version",
       [&] {
         auto request = socket_request(ws("media", "?pin=" + pin_), port_);
         // Swaps the 11 characters "Version: 13" for another version and leaves the rest of a
         // valid upgrade intact, so the 426 has one possible cause.
         request.replace(request.find("Version: 13"), 11, "Version: 8");
         return request;
       },
       false, 426, nullptr},
      {"a five-digit pin",
       [&] { return socket_request(ws("media", "?pin=" + pin_.substr(1)), port_); }, false, 401,
       ""},
      {"a seven-digit pin",
       [&] { return socket_request(ws("media", "?pin=" + pin_ + "0"), port_); }, false, 401, ""},
      {"an empty pin", [&] { return socket_request(ws("media", "?pin="), port_); }, false, 401, ""},
      {"a wrong pin", [&] { return socket_request(ws("media", "?pin=" + wrong_pin), port_); },
       false, 401, ""},
      {"the right pin on an unknown token",
       [&] { return socket_request("/ws/" + std::string(32, 'b') + "?pin=" + pin_, port_); }, false,
       401, ""},
      {"the right pin after the window",
       [&] { return socket_request(ws("observer", "?pin=" + pin_), port_); }, true, 410, ""},
      {"a wrong pin after the window",
       [&] { return socket_request(ws("observer", "?pin=" + wrong_pin), port_); }, true, 410, ""},
      {"the right pin and another pair",
       [&] { return socket_request(ws("pastor", "?x=1&pin=" + pin_ + "&y"), port_); }, false, 101,
       nullptr},
      {"a percent-encoded pin",
       [&] {
         // Encodes the first digit as its ASCII code. The digits are 0x30 to 0x39, so decimal 30
         // plus the digit already prints the right hex pair: a leading 7 gives %37.
         return socket_request(
             ws("protocol", "?pin=%" + std::to_string(30 + (pin_[0] - '0')) + pin_.substr(1)),
             port_);
       },
       false, 101, nullptr},
  };
  for (const auto& c : cases) {
    if (c.after_window) clocks_.advance(kRoomJoinWindow);
    const auto answer = raw_exchange(port_, c.request());
    // Put back before the checks, so the next case starts inside the window again.
    if (c.after_window) clocks_.advance(-kRoomJoinWindow);
    ASSERT_TRUE(answer.answered) << c.name;
    EXPECT_EQ(answer.response.result_int(), c.status) << c.name;
    if (c.body != nullptr) EXPECT_EQ(answer.response.body(), c.body) << c.name;
    if (c.status == 401 || c.status == 410) {
      // Socket refusals carry no content type, while join refusals are exempt from this check. The
      // two are told apart by the word join in the case name, so new cases must be named
      // accordingly.
      if (std::string(c.name).find("join") == std::string::npos) {
        EXPECT_EQ(header(answer, "content-type"), "<none>") << c.name;
      }
    }
    if (c.status == 404 && std::string(c.body) != "") {
      EXPECT_EQ(names(answer).front(), "content-type") << c.name;
      EXPECT_EQ(header(answer, "cache-control"), "<none>") << c.name;
    }
  }
}

TEST_F(RoomRoutesTest, TheJoinWindowEndsExactlyAfter43200SecondsOfTheMonotonicClock) {
  const auto join = "/join/" + tokens_["observer"];
  clocks_.advance(kRoomJoinWindow - 1ns);
  EXPECT_EQ(get(join).response.result_int(), 200);
  // Moving the computer's clock back does not reopen or move the window.
  clocks_.set_wall_ms(testing::ManualClocks::kStartWallMs - 86'400'000);
  EXPECT_EQ(get(join).response.result_int(), 200);
  // This reaches 43,200 s exactly, and that instant already counts as expired.
  clocks_.advance(1ns);
  EXPECT_EQ(get(join).response.result_int(), 410);
  EXPECT_EQ(upgrade(ws("observer", "?pin=" + pin_)).response.result_int(), 410);
  EXPECT_EQ(get("/health").response.result_int(), 200);
}

TEST_F(RoomRoutesTest, MalformedRequestsAndBodiesAreNotAnswered) {
  // The length matches the five bytes of hello, so the request is well formed; the body itself is
  // what makes the server give no answer.
  const std::string with_body = "GET /health HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello";
  EXPECT_FALSE(raw_exchange(port_, with_body).answered);
  EXPECT_FALSE(raw_exchange(port_, "BREW /pot HTCPCP/1.0\r\n\r\n").answered);
  // The server goes on serving.
  EXPECT_EQ(get("/health").response.result_int(), 200);
}

// A header of `size` bytes in all, the blank line that ends it included.
std::string health_request_of(std::size_t size) {
  const std::string start = "GET /health HTTP/1.1\r\nHost: x\r\nX-Big: ";
  const std::string end = "\r\n\r\n";
  // The fixed parts take 38 and 4 bytes, so a size of 8,192 leaves 8,150 letters. A size below 42
  // would wrap the unsigned subtraction.
  return start + std::string(size - start.size() - end.size(), 'a') + end;
}

TEST_F(RoomRoutesTest, AHeaderPast8KiBIsAnswered431AndItsConnectionCloses) {
  const struct {
    const char* what;
    std::size_t size;
    unsigned status;
  } cases[] = {
      {"8 KiB in all", 8 * 1024, 200},
      {"9,000 bytes", 9'000, 431},
      // Still sending when the answer goes: the rest is read and dropped, so the answer arrives.
      {"64 KiB", 64 * 1024, 431},
  };
  for (const auto& c : cases) {
    const auto answer = raw_exchange(port_, health_request_of(c.size));
    ASSERT_TRUE(answer.answered) << c.what;
    EXPECT_EQ(answer.response.result_int(), c.status) << c.what;
    if (c.status == 431) {
      EXPECT_FALSE(answer.response.keep_alive()) << c.what;
      EXPECT_TRUE(answer.response.body().empty()) << c.what;
    }
  }
  EXPECT_EQ(get("/health").response.result_int(), 200);
}

TEST_F(RoomRoutesTest, TenRefusedPinsFromOneAddressShutThatAddressOutForAMinute) {
  const std::string right = ws("media", "?pin=" + pin_);
  const std::string wrong =
      ws("media", "?pin=" + std::string(pin_ == "999999" ? "111111" : "999999"));
  for (int attempt = 0; attempt < 9; ++attempt) {
    EXPECT_EQ(upgrade_from("127.0.0.2", port_, wrong), 401);
  }
  // Failures older than a minute are forgotten.
  clocks_.advance(61s);
  // If the first nine still counted, the first attempt here would be the tenth and the second
  // would get 429.
  for (int attempt = 0; attempt < 9; ++attempt) {
    EXPECT_EQ(upgrade_from("127.0.0.2", port_, wrong), 401);
  }
  // A right PIN after nine failures is accepted but does not clear them: the next wrong one is the
  // tenth, and then even the right PIN gets 429.
  EXPECT_EQ(upgrade_from("127.0.0.2", port_, right), 101);
  EXPECT_EQ(upgrade_from("127.0.0.2", port_, wrong), 401);  // the tenth within the minute
  EXPECT_EQ(upgrade_from("127.0.0.2", port_, right), 429);
  EXPECT_EQ(upgrade_from("127.0.0.3", port_, right), 101) << "another address is not affected";
  // The clock stood still during the last ten failures, so the shut-out ends exactly 60 s after
  // that instant. The attempts refused with 429 do not extend it.
  clocks_.advance(60s - 1ns);
  EXPECT_EQ(upgrade_from("127.0.0.2", port_, right), 429);
  clocks_.advance(1ns);
  EXPECT_EQ(upgrade_from("127.0.0.2", port_, right), 101);
}

TEST(RoomJoinQuery, ReadsThePinOnceFromAFormEncodedQuery) {
  struct Case {
    const char* query;
    const char* pin_or_error;
    bool ok;
  };
  // Names and values are both decoded before use, so p%69n counts as pin and a plus becomes a
  // space. A broken escape such as %zz stays as written, empty pairs are skipped, and names are
  // case-sensitive. The parser does not judge the PIN's form: in these cases only a missing or
  // repeated field is an error.
  const Case cases[] = {
      {"pin=004217", "004217", true},
      {"a=1&pin=004217&b", "004217", true},
      {"pin=%30%304217", "004217", true},
      {"pin=00+4217", "00 4217", true},
      {"pin=%zz", "%zz", true},
      {"pin", "", true},
      {"&&pin=1&&", "1", true},
      {"", "missing field `pin`", false},
      {"PIN=004217", "missing field `pin`", false},
      {"pin=1&pin=1", "duplicate field `pin`", false},
      {"p%69n=1&pin=2", "duplicate field `pin`", false},
  };
  for (const auto& c : cases) {
    const auto query = room_join_query_from_url(c.query);
    ASSERT_EQ(query.ok(), c.ok) << c.query;
    EXPECT_EQ(c.ok ? query.value().pin : query.error(), c.pin_or_error) << c.query;
  }
}

}  // namespace
}  // namespace koravent::lan_room
