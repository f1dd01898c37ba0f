/*
 * Checks the join page at two stages: as the template compiled into the program, and as served
 * over HTTP. The template must equal the HTML file in the source tree, load nothing from outside
 * and hold its placeholders in known spots. The route tests then fetch `/join/<token>` for four
 * roles and compare the body with a template filled in here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "collaboration/join_page_template.h"
#include "collaboration/room_routes.h"
#include "collaboration/shared_room.h"
#include "room_fixture.h"

namespace koravent::collaboration {
namespace {

// Overlapping matches count too, because the search resumes one character after each hit: "aa"
// occurs twice in "aaa".
std::size_t occurrences(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

std::string page_source_file() {
  // Three parent steps lead from this file through `collaboration` and `tests` to the source root,
  // so the path the compiler recorded must still resolve when the test runs.
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                    "src" / "collaboration" / "join_page.html";
  // A file that cannot be opened yields an empty string, which the caller has to rule out before
  // comparing.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(JoinPageTemplate, IsTheCurrentPageFileCompiledIn) {
  const auto source = page_source_file();
  ASSERT_FALSE(source.empty()) << "join_page.html could not be read next to the sources";
  EXPECT_EQ(join_page_template(), source)
      << "the compiled-in page differs from join_page.html: configure the build again";
}

TEST(JoinPageTemplate, IsOneSelfContainedDocument) {
  const std::string_view page = join_page_template();
  EXPECT_NE(page.find("<title>Join Koravent</title>"), std::string_view::npos);
  EXPECT_EQ(occurrences(page, "<script"), 1u);
  EXPECT_EQ(occurrences(page, "<style"), 1u);
  // Nothing is fetched: no addresses, no linked files, no imports.
  for (const char* outside :
       {"http://", "https://", "//cdn", "src=", "href=", "@import", "url(", "<link", "<iframe",
        "<img", "innerHTML", "insertAdjacentHTML", "document.write"}) {
    // A plain text search, so even a comment in the page containing one of these strings fails.
    EXPECT_EQ(page.find(outside), std::string_view::npos) << outside;
  }
  EXPECT_EQ(occurrences(page, "__ROOM_ID__"), 1u);
  EXPECT_EQ(occurrences(page, "__TOKEN__"), 1u);
  // Two places: the script variable and the visible role name, both matched below.
  EXPECT_EQ(occurrences(page, "__ROLE__"), 2u);
  // Each placeholder sits where a value of hexadecimal digits or a role word cannot end the
  // string or the element it is in.
  EXPECT_NE(page.find(R"(var ROOM_ID = "__ROOM_ID__";)"), std::string_view::npos);
  EXPECT_NE(page.find(R"(var TOKEN = "__TOKEN__";)"), std::string_view::npos);
  EXPECT_NE(page.find(R"(var ROLE = "__ROLE__";)"), std::string_view::npos);
  EXPECT_NE(page.find(R"(<span class="role-name">__ROLE__</span>)"), std::string_view::npos);
}

class JoinPageRouteTest : public testing::RoomTest {};

TEST_F(JoinPageRouteTest, ServesEachRoleItsOwnFilledPageUnderThePolicy) {
  const std::regex hex32("[0-9a-f]{32}");
  ASSERT_TRUE(std::regex_match(session_, hex32));
  for (const auto* role : {"media", "protocol", "pastor", "observer"}) {
    SCOPED_TRACE(role);
    const auto& token = tokens_.at(role);
    ASSERT_TRUE(std::regex_match(token, hex32)) << "only hexadecimal digits are inserted";

    const auto answer = testing::raw_exchange(port_, testing::plain_get("/join/" + token, port_));
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.response.result_int(), 200);
    EXPECT_EQ(answer.response["content-security-policy"], kJoinPageSecurityPolicy);

    std::string expected(join_page_template());
    // The order of these replacements does not matter: hexadecimal values and role words contain
    // no underscore, so none can form another placeholder.
    replace_all(expected, "__ROOM_ID__", session_);
    replace_all(expected, "__TOKEN__", token);
    replace_all(expected, "__ROLE__", role);
    EXPECT_EQ(answer.response.body(), expected);
    const auto& page = answer.response.body();
    // Literal text is searched for here, so these checks do not depend on `replace_all` as
    // `expected` does.
    EXPECT_NE(page.find("var ROLE = \"" + std::string(role) + "\";"), std::string::npos);
    EXPECT_NE(page.find("var TOKEN = \"" + token + "\";"), std::string::npos);
    EXPECT_NE(page.find("var ROOM_ID = \"" + session_ + "\";"), std::string::npos);
  }
}

}  // namespace
}  // namespace koravent::collaboration
