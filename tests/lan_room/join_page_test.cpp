/*
 * Fetches the join page of each of the four roles from a running room and checks status, security
 * policy header and body. The fixture starts the room and supplies the port, session id and role
 * tokens that the expected page is built from.
 */
#include <gtest/gtest.h>

#include <regex>

#include "lan_room/room_routes.h"
#include "lan_room/shared_room.h"
#include "room_fixture.h"

namespace koravent::lan_room {
namespace {

class JoinPageRouteTest : public testing::RoomTest {};

TEST_F(JoinPageRouteTest, ServesEachRoleItsOwnFilledPageUnderThePolicy) {
  const std::regex hex32("[0-9a-f]{32}");
  // regex_match must cover the whole text, so the id holds no quote that could end the script
  // string it is inserted into.
  ASSERT_TRUE(std::regex_match(session_, hex32));
  for (const auto* role : {"media", "protocol", "pastor", "observer"}) {
    SCOPED_TRACE(role);
    const auto& token = tokens_.at(role);
    ASSERT_TRUE(std::regex_match(token, hex32)) << "only hexadecimal digits are inserted";

    const auto answer = testing::raw_exchange(port_, testing::plain_get("/join/" + token, port_));
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.response.result_int(), 200);
    EXPECT_EQ(answer.response["content-security-policy"], kJoinPageSecurityPolicy);

    // Both sides of this comparison come from the same renderer, so the searches below check
    // separately that the values really reach the script.
    EXPECT_EQ(answer.response.body(), render_join_page(session_, token, role, JoinMode::pin));
    const auto& page = answer.response.body();
    EXPECT_NE(page.find("var ROLE = \"" + std::string(role) + "\";"), std::string::npos);
    EXPECT_NE(page.find("var TOKEN = \"" + token + "\";"), std::string::npos);
    EXPECT_NE(page.find("var ROOM_ID = \"" + session_ + "\";"), std::string::npos);
    EXPECT_NE(page.find(R"(var JOIN_MODE = "pin";)"), std::string::npos);
    EXPECT_NE(page.find(R"(<input id="pin")"), std::string::npos) << "the LAN asks for the PIN";
  }
}

}  // namespace
}  // namespace koravent::lan_room
