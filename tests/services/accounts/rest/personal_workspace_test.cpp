// The personal workspace that ensure_my_organisation makes for a new account.
#include <gtest/gtest.h>

#include "services/accounts/accounts_fixture.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;
namespace json = boost::json;

// Signs up one new account for each requested name, asks ensure_my_organisation for a workspace
// and checks the row that comes back. White space around the name is dropped first; 2 to 120
// remaining characters are kept as the name, and anything else gives the default. The caller is
// the owner in each case.
class PersonalWorkspaceTest : public AccountsServiceTest {};

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST_F(PersonalWorkspaceTest, ANameTheWorkspaceCannotHoldGivesTheDefaultName) {
  // The cases sit on both sides of each limit: 1 and 2 characters, 120 and 121. In UTF-8 "é" takes
  // two bytes, so 120 of them are 240 bytes and would fail a limit counted in bytes.
  struct Case {
    const char* name;
    json::value requested;
    std::string workspace;
  } cases[] = {
      {"one character", "G", "My workspace"},
      {"one character within spaces", "  G \t", "My workspace"},
      {"121 characters", json::string(repeated("g", 121)), "My workspace"},
      {"only white space", " \t\n ", "My workspace"},
      {"empty", "", "My workspace"},
      {"none", nullptr, "My workspace"},
      {"two characters", "GC", "GC"},
      {"trimmed", "  Grace Church\n", "Grace Church"},
      {"120 characters, not bytes", json::string(repeated("é", 120)), repeated("é", 120)},
  };
  int account = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own account, because one that already has a workspace would get that one
    // back whatever name it asks for.
    auto session = sign_up("person" + std::to_string(++account) + "@example.org");
    auto ensured = call(verb::post, "/rest/v1/rpc/ensure_my_organisation",
                        json::serialize(json::object{{"requested_name", c.requested}}),
                        text_of(session, "access_token"));
    ASSERT_EQ(ensured.status, 200u) << ensured.body;
    const auto rows = ensured.json().as_array();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(text_of(rows.at(0), "organisation_name"), c.workspace);
    EXPECT_EQ(text_of(rows.at(0), "role"), "owner");
  }
}

}  // namespace
}  // namespace koravent::accounts::testing
