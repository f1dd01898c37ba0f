/*
 * Checks how read_argument takes one key out of a parsed JSON object and either returns a value of
 * the requested kind or a refusal text. A parameterised table covers acceptance and refusal for
 * each kind it lists, one key at a time. A separate test puts accepted values into CallArguments
 * and reads them back through the typed accessors, which is the path a command body relies on.
 */
#include "commands/arguments.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

namespace koravent::commands {
namespace {

// One row of the table: the JSON sent, the kind asked for and the outcome. text_part is compared
// on refusals only, so accepted rows leave it empty.
struct Case {
  const char* name;
  const char* json;
  ArgumentKind kind;
  bool accepted;
  const char* text_part;  // a piece of the refusal text
  // GoogleTest finds this overload by argument lookup and prints the row's name in failures
  // instead of the raw bytes of the struct.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class ArgumentKinds : public ::testing::TestWithParam<Case> {};

TEST_P(ArgumentKinds, AcceptsOrRefusesBeforeAnyBody) {
  const auto& c = GetParam();
  auto object = boost::json::parse(c.json).as_object();
  // The key is "content" in each row, so a row's JSON either holds that key or tests its absence.
  // The command name is passed in for the refusal text.
  auto result = read_argument(object, "save_activity_log", ArgumentSpec{"content", c.kind});
  EXPECT_EQ(result.ok(), c.accepted) << c.json;
  if (!c.accepted) {
    // Only a fragment is matched, so the wording can change as long as it still names the fault:
    // the kind received, the missing key or the allowed range.
    EXPECT_NE(result.error().find(c.text_part), std::string::npos) << result.error();
    // A refusal must also name the command, so that its text makes sense on its own.
    EXPECT_NE(result.error().find("save_activity_log"), std::string::npos);
  }
}

// Rows sit on the edges of each kind. Port takes 0 and 65535 but refuses 65536 and -1, and 80.5 is
// refused for its type rather than its range. Null is refused for String but accepted for
// OptionalString, just like an absent key. The last argument names each test after its row, so
// names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentKinds,
    ::testing::Values(
        Case{"string", R"({"content":"a,b"})", ArgumentKind::String, true, ""},
        Case{"empty_string", R"({"content":""})", ArgumentKind::String, true, ""},
        Case{"missing", R"({})", ArgumentKind::String, false, "missing required key content"},
        Case{"null_string", R"({"content":null})", ArgumentKind::String, false, "null"},
        Case{"number_string", R"({"content":5})", ArgumentKind::String, false, "integer"},
        Case{"optional_absent", R"({})", ArgumentKind::OptionalString, true, ""},
        Case{"optional_null", R"({"content":null})", ArgumentKind::OptionalString, true, ""},
        Case{"optional_text", R"({"content":"x"})", ArgumentKind::OptionalString, true, ""},
        Case{"optional_bool", R"({"content":true})", ArgumentKind::OptionalString, false,
             "boolean"},
        Case{"port_zero", R"({"content":0})", ArgumentKind::Port, true, ""},
        Case{"port_max", R"({"content":65535})", ArgumentKind::Port, true, ""},
        Case{"port_over", R"({"content":65536})", ArgumentKind::Port, false, "port"},
        Case{"port_negative", R"({"content":-1})", ArgumentKind::Port, false, "port"},
        Case{"port_fraction", R"({"content":80.5})", ArgumentKind::Port, false, "floating"},
        Case{"port_text", R"({"content":"80"})", ArgumentKind::Port, false, "string"},
        Case{"bytes", R"({"content":[0,37,255]})", ArgumentKind::ByteArray, true, ""},
        Case{"bytes_empty", R"({"content":[]})", ArgumentKind::ByteArray, true, ""},
        Case{"bytes_over", R"({"content":[0,256]})", ArgumentKind::ByteArray, false, "255"},
        Case{"bytes_negative", R"({"content":[-1]})", ArgumentKind::ByteArray, false, "255"},
        Case{"bytes_text", R"({"content":"%PDF"})", ArgumentKind::ByteArray, false, "string"},
        Case{"bytes_object", R"({"content":{"0":1}})", ArgumentKind::ByteArray, false,
             "object"},
        Case{"bool_true", R"({"content":true})", ArgumentKind::Boolean, true, ""},
        Case{"bool_number", R"({"content":1})", ArgumentKind::Boolean, false, "integer"},
        Case{"bool_missing", R"({})", ArgumentKind::Boolean, false, "missing required key"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArgumentValues, KeepTheirValues) {
  auto object = boost::json::parse(R"({"b":[1,2,255],"p":8080,"o":null,"s":"é"})").as_object();
  CallArguments arguments;
  // Each value is stored under the key it was read from and must be fetched with the accessor of
  // the same kind. Calling value() here relies on the argument having been accepted.
  arguments.put("b", read_argument(object, "c", {"b", ArgumentKind::ByteArray}).value());
  arguments.put("p", read_argument(object, "c", {"p", ArgumentKind::Port}).value());
  arguments.put("o", read_argument(object, "c", {"o", ArgumentKind::OptionalString}).value());
  arguments.put("s", read_argument(object, "c", {"s", ArgumentKind::String}).value());
  EXPECT_EQ(arguments.bytes("b"), (std::vector<std::uint8_t>{1, 2, 255}));
  EXPECT_EQ(arguments.port("p"), 8080);
  // A null sent for an optional string reads back as no value, not as an empty string.
  EXPECT_FALSE(arguments.optional_string("o").has_value());
  EXPECT_EQ(arguments.string("s"), "é");
}

}  // namespace
}  // namespace koravent::commands
