// Creating rooms over HTTP: the answers to every kind of request, the descriptor's links, the
// account's limits, and what reaches the account service.
#include <boost/json/parse.hpp>

#include "relay_fixture.h"

namespace koravent::relay {
namespace {

using namespace testing;

// All four ids are well formed, so they pass the relay's check of the header and reach the fake
// account service, unlike the "x" of the first test.
constexpr const char* kOperatorsWorkspace = "0b5f3f8e-4c1a-4d2e-9f00-5a6b7c8d9e01";
constexpr const char* kViewersWorkspace = "0b5f3f8e-4c1a-4d2e-9f00-5a6b7c8d9e02";
constexpr const char* kSignedOutWorkspace = "0b5f3f8e-4c1a-4d2e-9f00-5a6b7c8d9e03";
constexpr const char* kUnreachableWorkspace = "0b5f3f8e-4c1a-4d2e-9f00-5a6b7c8d9e04";

class RelayCreationTest : public RelayTest {
 protected:
  // Three places are just enough for the three 201 cases of the first test, which all use
  // account-1. A fourth such case would be answered 429 unless it used another account or the
  // limit grew.
  RelayCreationTest() : RelayTest(/*rooms_per_account=*/3) {
    // The fake never answers for a workspace without a verdict, so a new id used in a test needs
    // its own line here.
    organisations_.set(kOperatorsWorkspace, OrganisationVerdict::Allowed);
    organisations_.set(kViewersWorkspace, OrganisationVerdict::Forbidden);
    organisations_.set(kSignedOutWorkspace, OrganisationVerdict::SignedOut);
    organisations_.set(kUnreachableWorkspace, OrganisationVerdict::Unavailable);
  }
};

TEST_F(RelayCreationTest, EveryKindOfRequestGetsItsAnswer) {
  // The test never moves the clocks, so each call of token() signs the same claims. The
  // comparisons with the recorded tokens further down rely on this.
  const std::string bearer = "Bearer " + token();
  // Header and claims stay as signed and only the end of the signature differs, so a refusal can
  // come only from checking the signature.
  const std::string forged = token().substr(0, token().size() - 2) + "xx";
  // The text ends in a dot with nothing after it: the signature part is there but empty.
  const std::string unsigned_token =
      "eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0.eyJzdWIiOiJhY2NvdW50LTEifQ.";
  // Both tokens are properly signed and unexpired, for accounts of their own. They pass the
  // relay's own check, and only the verdicts set below, stored by the token's full text, tell them
  // apart.
  const std::string signed_out = token("signed-out");
  const std::string unverifiable = token("unverifiable");
  sessions_.set(signed_out, SessionVerdict::SignedOut);
  sessions_.set(unverifiable, SessionVerdict::Unavailable);
  // The headers are a list of pairs and not a map, so that one case can send the same header
  // twice.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> headers;
    unsigned status;
  } cases[] = {
      {"valid token, no workspace", {{"Authorization", bearer}}, 201},
      {"operator's workspace",
       {{"Authorization", bearer}, {"x-koravent-organisation", kOperatorsWorkspace}},
       201},
      {"internet display",
       {{"Authorization", bearer}, {"x-koravent-feature", "internet-display"}},
       201},
      {"viewer's or foreign workspace",
       {{"Authorization", bearer}, {"x-koravent-organisation", kViewersWorkspace}},
       403},
      {"no token", {}, 401},
      {"expired token", {{"Authorization", "Bearer " + token("account-1", -1)}}, 401},
      {"forged token", {{"Authorization", "Bearer " + forged}}, 401},
      {"alg none", {{"Authorization", "Bearer " + unsigned_token}}, 401},
      {"session revoked, no workspace", {{"Authorization", "Bearer " + signed_out}}, 401},
      {"account service down, no workspace", {{"Authorization", "Bearer " + unverifiable}}, 503},
      {"session revoked, with workspace",
       {{"Authorization", bearer}, {"x-koravent-organisation", kSignedOutWorkspace}},
       401},
      {"account service down, with workspace",
       {{"Authorization", bearer}, {"x-koravent-organisation", kUnreachableWorkspace}},
       503},
      {"workspace \"x\"", {{"Authorization", bearer}, {"x-koravent-organisation", "x"}}, 400},
      {"workspace twice",
       {{"Authorization", bearer},
        {"x-koravent-organisation", kOperatorsWorkspace},
        {"x-koravent-organisation", kOperatorsWorkspace}},
       400},
      {"unknown feature", {{"Authorization", bearer}, {"x-koravent-feature", "chat"}}, 400},
  };
  for (const auto& c : cases) {
    const auto answer = create(c.headers);
    // Without an answer there is no body to parse, so the test stops here instead of failing
    // inside the parser.
    ASSERT_TRUE(answer.answered) << c.name;
    EXPECT_EQ(answer.response.result_int(), c.status) << c.name;
    const auto body = boost::json::parse(answer.response.body()).as_object();
    if (c.status == 201) {
      // The seven fields are the room id, the lifetime, four page links and the media socket link.
      EXPECT_EQ(body.size(), 7u) << c.name;
    } else {
      EXPECT_TRUE(body.at("message").is_string()) << c.name;
    }
  }
  // Only verified tokens and checked workspace ids went to the account service: with a workspace
  // for the role, without one for the session.
  for (const auto& [given_token, workspace] : organisations_.asked()) {
    EXPECT_EQ(given_token, token());
    EXPECT_NE(workspace, "x");
  }
  // The four are the operator's, viewer's, signed-out and unreachable workspaces. The malformed
  // and the repeated header are answered 400 before anything is asked.
  EXPECT_EQ(organisations_.asked().size(), 4u);
  // In the order of the cases: no workspace, internet display, then the two special tokens. The
  // unknown feature is missing because it is refused before the session is checked, and requests
  // with a workspace are missing because the role check takes the place of this one.
  EXPECT_EQ(sessions_.asked(),
            (std::vector<std::string>{token(), token(), signed_out, unverifiable}));
}

TEST_F(RelayCreationTest, TheDescriptorsLinksLeadToTheRoomsPagesAndSocket) {
  const auto room = create_room();
  const auto& d = room.descriptor;
  // 43,200 seconds are 12 hours.
  EXPECT_EQ(d.at("expiresInSeconds").as_int64(), 43'200);
  EXPECT_EQ(room.id.size(), 36u);
  // On port 0 without a public URL, the links name the port the relay took.
  const std::string here = "127.0.0.1:" + std::to_string(port());
  const std::string base = "http://" + here;
  // room.media was read from the socket link, so this also proves that the page and the socket
  // carry the same token.
  EXPECT_EQ(d.at("mediaUrl").as_string(), base + "/join/" + room.media);
  EXPECT_EQ(d.at("protocolUrl").as_string(), base + "/join/" + room.protocol);
  EXPECT_EQ(d.at("pastorUrl").as_string(), base + "/join/" + room.pastor);
  // Only the observer's link carries the room id as a query; token_of cuts it off, so
  // room.observer is the bare token.
  EXPECT_EQ(d.at("observerUrl").as_string(), base + "/join/" + room.observer + "?room=" + room.id);
  EXPECT_EQ(d.at("mediaSocketUrl").as_string(), "ws://" + here + "/ws/" + room.media);
  for (const auto* token : {&room.media, &room.protocol, &room.pastor, &room.observer}) {
    EXPECT_EQ(token->size(), 32u);
  }
}

TEST_F(RelayCreationTest, AJoinedRoomKeepsCountingForItsAccountUntilItEnds) {
  // The fixture gives an account three places.
  const auto operated = create_room();
  const auto watched = create_room();
  create_room();  // nobody joins it
  const auto refused = create({{"Authorization", "Bearer " + token()}});
  EXPECT_EQ(refused.response.result_int(), 429);
  EXPECT_EQ(boost::json::parse(refused.response.body()).at("message").as_string(),
            kAccountRoomsFullText);
  // A second account still gets a room at the same moment, so the limit is the account's and not
  // the relay's.
  EXPECT_EQ(create({{"Authorization", "Bearer " + token("account-2")}}).response.result_int(), 201);

  // A room joined by a viewer only counts as one with its operator does.
  TestSocket media, viewer;
  // Both joins must come before the clock moves, or these rooms would end at 10 minutes like the
  // one nobody joined.
  join(media, operated.media);
  join(viewer, watched.observer);
  EXPECT_EQ(create({{"Authorization", "Bearer " + token()}}).response.result_int(), 429);

  // The room nobody joined ends at its 10 minutes; the watched one lives its hour without an
  // operator and counts until then.
  clocks_.advance(std::chrono::minutes(10));
  // Only the unjoined room has ended, so this takes the single free place and the account is full
  // again.
  const auto fourth = create_room();
  TestSocket fourth_viewer;
  join(fourth_viewer, fourth.observer);
  // 10 minutes and 50 minutes less 1 ms make 59:59.999, the last moment of the watched room's
  // hour.
  clocks_.advance(std::chrono::minutes(50) - std::chrono::milliseconds(1));
  EXPECT_EQ(create({{"Authorization", "Bearer " + token()}}).response.result_int(), 429);
  EXPECT_FALSE(viewer.closed_within(0ms));
  clocks_.advance(std::chrono::milliseconds(1));
  // The wait is in real time: the manual clock has already reached the hour, but the relay's
  // threads still need a moment to close the socket.
  EXPECT_TRUE(viewer.closed_within(5s)) << "the housekeeping ends it";
  EXPECT_EQ(create({{"Authorization", "Bearer " + token()}}).response.result_int(), 201);
  // The fourth room was created at minute 10 and is only 50 minutes old, so its own hour is not
  // over.
  EXPECT_FALSE(fourth_viewer.closed_within(0ms));
}

// An account with the relay's usual 32 places.
class RoomLimitTest : public RelayTest {};

TEST_F(RoomLimitTest, RoomsNobodyJoinsHoldThePlacesForTenMinutesThenEnd) {
  std::vector<CreatedRoom> unjoined;
  // The clocks stand still during the loop, so all 32 rooms reach their 10 minutes at the same
  // instant.
  for (int i = 0; i < 32; ++i) {
    unjoined.push_back(create_room());
    ASSERT_FALSE(unjoined.back().id.empty()) << i;
  }
  EXPECT_EQ(create({{"Authorization", "Bearer " + token()}}).response.result_int(), 429);
  clocks_.advance(std::chrono::minutes(10) - std::chrono::milliseconds(1));
  EXPECT_EQ(create({{"Authorization", "Bearer " + token()}}).response.result_int(), 429);
  clocks_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(create({{"Authorization", "Bearer " + token()}}).response.result_int(), 201);

  // The housekeeping ends them; their links are final.
  server_->rooms()->tick(clocks_.clocks().monotonic());
  EXPECT_TRUE(told_room_unavailable(port(), unjoined.front().media));
}

TEST_F(RelayCreationTest, OnlyTheRoutesAnswerAndEverythingElseIs404) {
  const auto room = create_room();
  const struct {
    const char* request;
    unsigned status;
  } cases[] = {
      {"GET /health HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", 200},
      {"GET /v1/rooms HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", 404},
      {"GET /elsewhere HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", 404},
      {"POST /health HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 404},
      // The viewer pages are not served by these routes.
      {"GET /join/x HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", 404},
      {"POST /v1/team/invitations HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\n"
       "Connection: close\r\n\r\n{}",
       418},
      {"OPTIONS /v1/team/invitations HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", 418},
  };
  // A 418 comes from the fixture's invitation handler and shows that the request was passed on to
  // it, whatever its method; a 404 is the relay's own answer.
  for (const auto& c : cases) {
    const auto answer = raw_exchange(port(), c.request);
    ASSERT_TRUE(answer.answered) << c.request;
    EXPECT_EQ(answer.response.result_int(), c.status) << c.request;
  }
  // A socket link: unknown is told so (room_unavailable_test), a plain browser GET 400, a known
  // one opens.
  EXPECT_EQ(raw_exchange(port(), socket_request("/ws/0123456789abcdef0123456789abcdef", port()))
                .response.result_int(),
            101);
  // The token is a valid one, so the 400 is about the missing upgrade. The same link opens just
  // below when asked for as a socket.
  EXPECT_EQ(raw_exchange(port(), plain_get("/ws/" + room.observer, port())).response.result_int(),
            400);
  TestSocket observer;
  join(observer, room.observer);
}

TEST_F(RelayCreationTest, BodiesUpTo4KiBAreReadAndALargerOneIsRefused) {
  const struct {
    std::size_t size;
    unsigned status;
  } cases[] = {{4'096, 418}, {4'097, 413}};
  // 4,096 bytes still reach the invitation handler, hence 418; one byte more is answered 413
  // without it.
  for (const auto& c : cases) {
    const auto answer =
        raw_exchange(port(), "POST /v1/team/invitations HTTP/1.1\r\nHost: a\r\nContent-Length: " +
                                 std::to_string(c.size) + "\r\n\r\n" + std::string(c.size, 'x'));
    ASSERT_TRUE(answer.answered) << c.size;
    EXPECT_EQ(answer.response.result_int(), c.status) << c.size;
  }
}

}  // namespace
}  // namespace koravent::relay
