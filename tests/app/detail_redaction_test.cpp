/*
 * Runs texts through redact_detail and compares the whole result, so both the replaced part and
 * its untouched surroundings are fixed. Each kind of secret (address query, long hex run, e-mail
 * address, pin, bearer token, JWT) is paired with near misses that must stay. A last test uses
 * very long input to exercise the same rules at scale.
 */
#include "app/detail_redaction.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace koravent::app {
namespace {

struct RedactionCase {
  const char* name;
  std::string detail;
  // Equal to the detail in the cases where nothing may be replaced.
  std::string expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const RedactionCase& c, std::ostream* os) {
  *os << c.name;
}

class RedactDetail : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(RedactDetail, ReplacesSecrets) {
  EXPECT_EQ(redact_detail(GetParam().detail), GetParam().expected);
}

// Exactly 32 digits, the shortest run that is replaced, with letters in both cases. Dropping one
// digit gives the 31-digit case that must stay.
const std::string kHex32 = "0123456789abcdef0123456789ABCDEF";

// In an address, everything from the first ? or # up to white space or a quote goes, including a
// final full stop, while scheme, host and path stay. Only the listed schemes count, in either
// letter case, so ftp keeps its query. A hex run in the path and the query after it are replaced
// separately, which gives two markers side by side. 64 digits are one run and give one marker. The
// full stop after an e-mail address or a hex run stays, but the one that ends an unsigned JWT
// belongs to the token.
INSTANTIATE_TEST_SUITE_P(
    Table, RedactDetail,
    ::testing::Values(
        RedactionCase{"plain_text", "disk full: \xC3\xA9t\xC3\xA9 failed (os error 28)",
                      "disk full: \xC3\xA9t\xC3\xA9 failed (os error 28)"},
        RedactionCase{"empty", "", ""},
        RedactionCase{"https_query", "GET https://api.example.com/rooms?token=abc&x=1 failed",
                      "GET https://api.example.com/rooms[redacted] failed"},
        RedactionCase{"http_fragment", "at http://example.com/a#secret.",
                      "at http://example.com/a[redacted]"},
        RedactionCase{"query_and_fragment", "https://h.test/p?a=1#b", "https://h.test/p[redacted]"},
        RedactionCase{"wss_query", "wss://relay.test/ws/room?pin=123456 closed",
                      "wss://relay.test/ws/room[redacted] closed"},
        RedactionCase{"ws_query", "ws://127.0.0.1:5000/ws?x=1", "ws://127.0.0.1:5000/ws[redacted]"},
        RedactionCase{"app_address_fragment", "koravent://localhost/display?output=a#%7B%7D",
                      "koravent://localhost/display[redacted]"},
        RedactionCase{"scheme_case", "HTTPS://Example.com/a?b=1",
                      "HTTPS://Example.com/a[redacted]"},
        RedactionCase{"quoted_address_ends_at_quote", "url 'https://x.test/p?q=1' then \"x?y\"",
                      "url 'https://x.test/p[redacted]' then \"x?y\""},
        RedactionCase{"address_without_query", "https://x.test/path/page",
                      "https://x.test/path/page"},
        RedactionCase{"other_scheme_kept", "ftp://host/a?b=1", "ftp://host/a?b=1"},
        RedactionCase{"question_outside_address", "what? https://x.test/ ok?",
                      "what? https://x.test/ ok?"},
        RedactionCase{"hex_32", "token " + kHex32 + ".", "token [redacted]."},
        RedactionCase{"hex_31_kept", "id " + kHex32.substr(1) + ".",
                      "id " + kHex32.substr(1) + "."},
        RedactionCase{"hex_64_once", "sum " + kHex32 + kHex32, "sum [redacted]"},
        RedactionCase{"hex_in_address_path", "https://h.test/join/" + kHex32 + "?pin=123456",
                      "https://h.test/join/[redacted][redacted]"},
        RedactionCase{"email", "sent to jane.doe+live@example.co.uk.", "sent to [redacted]."},
        RedactionCase{"email_in_brackets", "<ops@church.test>", "<[redacted]>"},
        RedactionCase{"at_without_domain_kept", "user@localhost", "user@localhost"},
        RedactionCase{"pin", "join failed pin=123456 rejected", "join failed [redacted] rejected"},
        RedactionCase{"pin_upper_case", "PIN=0042", "[redacted]"},
        RedactionCase{"pin_without_digits_kept", "pin=abc", "pin=abc"},
        RedactionCase{"pin_inside_word_kept", "spin=12", "spin=12"},
        RedactionCase{"bearer", "Authorization: Bearer abc.DEF-123_~+/= sent",
                      "Authorization: [redacted] sent"},
        RedactionCase{"bearer_lower_case", "authorization: bearer   xyz",
                      "authorization: [redacted]"},
        RedactionCase{"bearer_without_token_kept", "Bearer", "Bearer"},
        RedactionCase{"jwt", "token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln-_x rejected",
                      "token [redacted] rejected"},
        RedactionCase{"jwt_unsigned", "eyJhbGciOiJub25lIn0.eyJzdWIiOiIxIn0.", "[redacted]"},
        RedactionCase{"jwt_two_segments_kept", "eyJhbGciOiJub25lIn0 only",
                      "eyJhbGciOiJub25lIn0 only"},
        RedactionCase{"several", "a@b.test pin=1 " + kHex32, "[redacted] [redacted] [redacted]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedactDetailLarge, HandlesLongRunsOfLookAlikes) {
  // Long runs that nearly match every rule must neither match nor slow the writer down.
  std::string detail(200000, 'a');
  // After the letters come characters that could belong to an e-mail address, but the @ has no
  // domain behind it, so no address is found.
  detail += std::string(100000, '.') + "@";
  // The letter a is a hex digit, so the 200000 letters form one run and give a single marker. The
  // dots and the @ come through unchanged.
  EXPECT_EQ(redact_detail(detail), "[redacted]" + std::string(100000, '.') + "@");
}

}  // namespace
}  // namespace koravent::app
