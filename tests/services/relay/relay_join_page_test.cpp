// A relay room's role links in a browser: each answers the join page in link mode with its role
// and the room's id; links that lead nowhere answer the LAN room's texts.
#include "relay_fixture.h"
#include "room/join_page.h"
#include "room/room_link_texts.h"

namespace koravent::relay {
namespace {

using namespace testing;
using namespace std::chrono_literals;

const std::string kMediaDevice = uuid_number(1);

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class RelayJoinPageTest : public RelayTest {
 protected:
  RawAnswer get(const std::string& target) {
    return raw_exchange(port(), plain_get(target, port()));
  }

  // What a link that leads nowhere answers: the text alone, as a page.
  static void refused_with(const RawAnswer& answer, int status, std::string_view text,
                           const std::string& what) {
    EXPECT_EQ(answer.response.result_int(), status) << what;
    EXPECT_EQ(answer.response.body(), text) << what;
    EXPECT_EQ(answer.response[boost::beast::http::field::content_type], "text/html; charset=utf-8")
        << what;
    EXPECT_EQ(answer.response.count("content-security-policy"), 0u) << what;
  }
};

TEST_F(RelayJoinPageTest, EveryLinkOfTheDescriptorServesTheLinkModePageOfItsRole) {
  const auto room = create_room();
  const struct {
    const char* role;
    const char* key;
    std::string token;
  } links[] = {
      {"media", "mediaUrl", room.media},
      {"protocol", "protocolUrl", room.protocol},
      {"pastor", "pastorUrl", room.pastor},
      {"observer", "observerUrl", room.observer},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.role);
    // The descriptor's own link, the observer's "?room=" and any further parameter included.
    const std::string url(room.descriptor.at(link.key).as_string());
    const auto target = url.substr(url.find("/join/")) +
                        (url.find('?') == std::string::npos ? "?view=quiz" : "&view=quiz");
    const auto answer = get(target);
    ASSERT_EQ(answer.response.result_int(), 200) << answer.response.body();
    EXPECT_EQ(answer.response.body(),
              room::render_join_page(room.id, link.token, link.role, room::JoinMode::link));
    const std::vector<std::pair<std::string, std::string>> policy = {
        {"content-type", "text/html; charset=utf-8"},
        {"cache-control", "no-store"},
        {"referrer-policy", "no-referrer"},
        {"content-security-policy", std::string(room::kJoinPageSecurityPolicy)},
        {"x-content-type-options", "nosniff"},
    };
    for (const auto& header : policy) {
      EXPECT_NE(std::find(answer.headers.begin(), answer.headers.end(), header),
                answer.headers.end())
          << header.first;
    }
    EXPECT_TRUE(contains(answer.response.body(), "var JOIN_MODE = \"link\";"));
    EXPECT_FALSE(contains(answer.response.body(), "id=\"pin\""));
  }
}

TEST_F(RelayJoinPageTest, LinksThatLeadNowhereAnswerTheRoomTexts) {
  const auto room = create_room();
  refused_with(get("/join/" + std::string(32, 'a')), 404, room::kUnknownLinkText,
               "a token no room has");
  for (const auto& target : {std::string("/join/"), "/join/" + room.pastor + "/x"}) {
    EXPECT_EQ(get(target).response.result_int(), 404) << target;
    EXPECT_NE(get(target).response.body(), room::kUnknownLinkText) << target;
  }

  // The operator ends the room: each of its links is gone, the one never opened too.
  TestSocket media;
  join(media, room.media);
  ASSERT_TRUE(media.send(frame(room, kMediaDevice, {{"type", "session-ended"}})));
  ASSERT_TRUE(media.closed_within(5s));
  for (const auto& token : {room.media, room.protocol, room.pastor, room.observer}) {
    refused_with(get("/join/" + token), 410, room::kRoomExpiredText, "an ended room's link");
  }

  // A room past its 12 hours is gone at once, before the housekeeping has ended it.
  const auto late = create_room("account-2");
  clocks_.advance(43'200s);
  refused_with(get("/join/" + late.observer), 410, room::kRoomExpiredText, "after 12 hours");
}

}  // namespace
}  // namespace koravent::relay
