/*
 * Checks that parse_arguments turns one JSON object into two results: byte_arrays, holding the
 * arrays found under the listed keys, and object, the rest of the document as parsed JSON. The
 * tests follow a value down one path or the other: a clean top-level byte array is moved out, any
 * other value stays in object, and text that isn't exactly one object gives no result.
 */
#include "commands/argument_text.h"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

namespace koravent::commands {
namespace {

constexpr std::string_view kBytes[] = {"bytes"};

TEST(ArgumentText, ByteArraysAreReadStraightIntoBytes) {
  auto parsed = parse_arguments(R"( {"bytes":[37,80,68,70,0,255],"singleService":true} )", kBytes);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->byte_arrays.at("bytes"), (std::vector<std::uint8_t>{37, 80, 68, 70, 0, 255}));
  // The key stays in object with an empty array, so a later reader still sees that it was sent and
  // that it is an array.
  EXPECT_EQ(boost::json::serialize(parsed->object), R"({"bytes":[],"singleService":true})");
}

TEST(ArgumentText, EverythingElseKeepsItsValue) {
  const char* text =
      R"({"a":{"bytes":[1,2]},"list":[1,[2],{"k":"v"}],"s":"line\nbreak \u00e9","n":-5,"f":1.5,"z":null,"bytes":[]})";
  auto parsed = parse_arguments(text, kBytes);
  ASSERT_TRUE(parsed.has_value());
  // An empty array counts as a byte array, so the entry exists with size 0. The "bytes" nested
  // inside "a" isn't extracted: only top-level keys are matched.
  EXPECT_EQ(parsed->byte_arrays.at("bytes").size(), 0u);
  EXPECT_EQ(boost::json::serialize(parsed->object.at("a")), R"({"bytes":[1,2]})");
  EXPECT_EQ(boost::json::serialize(parsed->object.at("list")), R"([1,[2],{"k":"v"}])");
  EXPECT_EQ(parsed->object.at("s").as_string(), "line\nbreak \xc3\xa9");
  EXPECT_EQ(parsed->object.at("n").as_int64(), -5);
  EXPECT_EQ(parsed->object.at("f").as_double(), 1.5);
  EXPECT_TRUE(parsed->object.at("z").is_null());
}

// A value that is not a plain byte array stays as sent, so the argument reader can name it.
TEST(ArgumentText, OtherValuesUnderAByteArrayKeyStayAsSent) {
  // One bad element keeps the whole array in object: [1,256] isn't cut down to [1]. The expected
  // text is Boost.JSON's own output, which is why 2.5 comes back as 2.5E0.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"bytes":[1,256]})", "[1,256]"},
      {R"({"bytes":[1,-1]})", "[1,-1]"},
      {R"({"bytes":[1,2.5]})", "[1,2.5E0]"},
      {R"({"bytes":[1,"2"]})", R"([1,"2"])"},
      {R"({"bytes":[[1]]})", "[[1]]"},
      {R"({"bytes":[{"a":1}]})", R"([{"a":1}])"},
      {R"({"bytes":[true]})", "[true]"},
      {R"({"bytes":null})", "null"},
      {R"({"bytes":"%PDF"})", R"("%PDF")"},
      {R"({"bytes":{"0":37}})", R"({"0":37})"},
  };
  for (const auto& [text, kept] : cases) {
    auto parsed = parse_arguments(text, kBytes);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_FALSE(parsed->byte_arrays.contains("bytes")) << text;
    EXPECT_EQ(boost::json::serialize(parsed->object.at("bytes")), kept) << text;
  }
}

TEST(ArgumentText, OnlyOneJsonObjectIsAccepted) {
  for (const char* text : {"", "[]", "null", "5", "{", R"({"bytes":[1,2])", R"({} {})",
                           R"({"bytes":[1]} x)", R"({"bytes":[1,]})"}) {
    EXPECT_FALSE(parse_arguments(text, kBytes).has_value()) << text;
    // With no byte keys listed the same texts must fail, so strictness doesn't depend on which
    // keys are extracted.
    EXPECT_FALSE(parse_arguments(text, {}).has_value()) << text;
  }
}

TEST(ArgumentText, LargeArraysKeepEveryByte) {
  std::string text = R"({"bytes":[)";
  std::vector<std::uint8_t> expected;
  // The values cycle through 0 to 255, so a lost or shifted element breaks the comparison; the
  // last one, for i = 99999, is 159.
  for (int i = 0; i < 100000; ++i) {
    if (i) text += ',';
    text += std::to_string(i % 256);
    expected.push_back(static_cast<std::uint8_t>(i % 256));
  }
  text += "]}";
  auto parsed = parse_arguments(text, kBytes);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->byte_arrays.at("bytes"), expected);
}

}  // namespace
}  // namespace koravent::commands
