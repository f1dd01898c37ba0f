/*
 * Checks the join page in steps that lean on each other. The template tests hold the compiled-in
 * text equal to its source file and fix where each placeholder and section marker stands. The
 * rendering tests fill that template through render_join_page and search the result for exact
 * strings, so rewording or respacing a matched line of the page breaks them. The last test takes
 * the page as an HTTP response, whose body must equal a direct rendering with the same arguments.
 */
#include "room/join_page.h"
#include "source_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace koravent::room {
namespace {

std::size_t occurrences(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

bool contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// Binary mode keeps the line ends as they are on disk, since the comparison is byte for byte. A
// file that cannot be opened gives an empty string, which the caller must check for.
std::string page_source_file() {
  const auto path = std::filesystem::path(KORAVENT_SOURCE_ROOT) / "src" / "room" / "join_page.html";
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Both values hold only hex digits and dashes, so escaping leaves them unchanged and the tests can
// look for them as written.
constexpr std::string_view kRoomId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr std::string_view kToken = "5d41402abc4b2a76b9719d911017c592";

TEST(JoinPageTemplate, IsTheCurrentPageFileCompiledIn) {
  const auto source = page_source_file();
  ASSERT_FALSE(source.empty()) << "join_page.html could not be read next to the sources";
  EXPECT_EQ(join_page_template(), source)
      << "the compiled-in page differs from join_page.html: configure the build again";
}

TEST(JoinPageTemplate, IsOneSelfContainedDocument) {
  const std::string_view page = join_page_template();
  EXPECT_TRUE(contains(page, "<title>Join Koravent</title>"));
  EXPECT_EQ(occurrences(page, "<script"), 1u);
  EXPECT_EQ(occurrences(page, "<style"), 1u);
  // Nothing is fetched: no addresses, no linked files, no imports.
  for (const char* outside :
       {"http://", "https://", "//cdn", "src=", "href=", "@import", "url(", "<link", "<iframe",
        "<img", "innerHTML", "insertAdjacentHTML", "document.write"}) {
    // The last three entries fetch nothing: they are ways for a script to have text parsed as
    // markup, which would let a value shown on the page become elements.
    EXPECT_FALSE(contains(page, outside)) << outside;
  }
  EXPECT_EQ(occurrences(page, "__ROOM_ID__"), 1u);
  EXPECT_EQ(occurrences(page, "__TOKEN__"), 1u);
  // The role stands in two places, the script and the role-name element, and each needs its own
  // escaping. The counts together with the exact lines below leave no placeholder anywhere else.
  EXPECT_EQ(occurrences(page, "__ROLE__"), 2u);
  EXPECT_EQ(occurrences(page, "__JOIN_MODE__"), 1u);
  EXPECT_TRUE(contains(page, R"(var ROOM_ID = "__ROOM_ID__";)"));
  EXPECT_TRUE(contains(page, R"(var TOKEN = "__TOKEN__";)"));
  EXPECT_TRUE(contains(page, R"(var ROLE = "__ROLE__";)"));
  EXPECT_TRUE(contains(page, R"(var JOIN_MODE = "__JOIN_MODE__";)"));
  EXPECT_TRUE(contains(page, R"(<span class="role-name">__ROLE__</span>)"));
  for (const char* marker :
       {"<!--pin-mode-->\n", "<!--/pin-mode-->\n", "<!--link-mode-->\n", "<!--/link-mode-->\n"}) {
    EXPECT_EQ(occurrences(page, marker), 1u) << marker;
  }
}

struct ModeCase {
  JoinMode mode;
  const char* mode_name;
  bool asks_for_pin;
};

TEST(JoinPageRendering, KeepsOnlyTheJoinCardOfItsModeAndFillsEveryPlaceholder) {
  for (const auto& [mode, mode_name, asks_for_pin] :
       {ModeCase{JoinMode::pin, "pin", true}, ModeCase{JoinMode::link, "link", false}}) {
    SCOPED_TRACE(mode_name);
    const auto page = render_join_page(kRoomId, kToken, "observer", mode);

    // Comparing with asks_for_pin makes each line work both ways: the text must be there in pin
    // mode and gone in link mode.
    EXPECT_EQ(contains(page, R"(<input id="pin")"), asks_for_pin);
    EXPECT_EQ(contains(page, R"(<label for="pin">Room code</label>)"), asks_for_pin);
    EXPECT_EQ(contains(page, "Secure local room"), asks_for_pin);
    EXPECT_EQ(contains(page, "Secure internet room"), !asks_for_pin);
    EXPECT_EQ(occurrences(page, "<h1>Join the service team</h1>"), 1u);
    EXPECT_FALSE(contains(page, "-mode-->")) << "no section marker is left";

    // Two underscores stand for any placeholder, known here or added later. This holds only while
    // the values passed in contain none themselves.
    EXPECT_FALSE(contains(page, "__")) << "no placeholder is left";
    EXPECT_TRUE(contains(page, "var ROOM_ID = \"" + std::string(kRoomId) + "\";"));
    EXPECT_TRUE(contains(page, "var TOKEN = \"" + std::string(kToken) + "\";"));
    EXPECT_TRUE(contains(page, R"(var ROLE = "observer";)"));
    EXPECT_TRUE(contains(page, R"(<span class="role-name">observer</span>)"));
    EXPECT_TRUE(contains(page, "var JOIN_MODE = \"" + std::string(mode_name) + "\";"));
    EXPECT_EQ(occurrences(page, "<script"), 1u);
  }
}

struct EscapeCase {
  const char* what;
  std::string value;
  std::string in_script;
  std::string in_element;
};

TEST(JoinPageRendering, EscapesEachValueForWhereItLands) {
  // The byte strings in the line ends case are U+2028 and U+2029 in UTF-8. They are split before
  // the d because it is a hex digit and would otherwise be read as part of the \xa8 escape.
  const std::vector<EscapeCase> cases = {
      {"script end", "</script><script>alert(1)//",
       R"(\u003c/script\u003e\u003cscript\u003ealert(1)//)",
       "&lt;/script&gt;&lt;script&gt;alert(1)//"},
      {"quotes and backslash", R"(a"b'c\)", R"(a\u0022b\u0027c\\)", "a&quot;b&#39;c\\"},
      {"comment opening and ampersand", "<!--&x", R"(\u003c!--\u0026x)", "&lt;!--&amp;x"},
      {"line ends",
       "a\nb\rc\xe2\x80\xa8"
       "d\xe2\x80\xa9",
       R"(a\u000ab\u000dc\u2028d\u2029)",
       "a\nb\rc\xe2\x80\xa8"
       "d\xe2\x80\xa9"},
      {"other text as it is", "pastor \xc3\xa9 __TOKEN__", "pastor \xc3\xa9 __TOKEN__",
       "pastor \xc3\xa9 __TOKEN__"},
  };
  for (const auto& [what, value, in_script, in_element] : cases) {
    SCOPED_TRACE(what);
    // The value goes in as room id and as role, so one rendering shows it in both script strings
    // and in the element.
    const auto page = render_join_page(value, kToken, value, JoinMode::link);
    EXPECT_TRUE(contains(page, "var ROOM_ID = \"" + in_script + "\";"));
    EXPECT_TRUE(contains(page, "var ROLE = \"" + in_script + "\";"));
    EXPECT_TRUE(contains(page, R"(<span class="role-name">)" + in_element + "</span>"));
    // Counts the tags over the whole page: the script end case, left unescaped in any one place,
    // would raise both numbers above one.
    EXPECT_EQ(occurrences(page, "<script"), 1u);
    EXPECT_EQ(occurrences(page, "</script"), 1u);
    EXPECT_TRUE(contains(page, "var TOKEN = \"" + std::string(kToken) + "\";"))
        << "a value naming a placeholder is not filled in again";
  }
}

TEST(JoinPageRendering, AnswersWithThePageUnderItsPolicyUncached) {
  RoomRequest request(boost::beast::http::verb::get, "/join/x", 11);
  const auto response = join_page_response(request, kRoomId, kToken, "pastor", JoinMode::link);
  EXPECT_EQ(response.result_int(), 200);
  // Kept as a list of pairs, so the comparison also fails on an extra or repeated header, a
  // changed order or a different letter case in a name.
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& field : response) {
    headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Content-Type", "text/html; charset=utf-8"},
      {"Cache-Control", "no-store"},
      {"referrer-policy", "no-referrer"},
      {"content-security-policy", std::string(kJoinPageSecurityPolicy)},
      {"x-content-type-options", "nosniff"},
      {"Content-Length", std::to_string(response.body().size())},
  };
  EXPECT_EQ(headers, expected);
  EXPECT_EQ(response.body(), render_join_page(kRoomId, kToken, "pastor", JoinMode::link));
}

}  // namespace
}  // namespace koravent::room
