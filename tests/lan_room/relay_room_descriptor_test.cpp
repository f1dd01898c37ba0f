/*
 * Covers two steps from a relay's JSON answer to a room descriptor: strict reading of the text,
 * then conversion to the cloud form and back to JSON. The reading cases are rows of text with the
 * lifetime expected from them, or nothing where the text must be refused. Accepted rows all carry
 * the same other six values, so one block of checks serves them all.
 */
#include "lan_room/relay_room_descriptor.h"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>
#include <optional>
#include <string>

namespace koravent::lan_room {
namespace {

// The seven values in field order, expiresInSeconds written as given.
std::string members(const std::string& expires) {
  // The lifetime goes in unquoted, so a row can put a string, null or odd number there. The braces
  // are left out so that a row can add keys of its own before these.
  return R"("roomId":"r1","expiresInSeconds":)" + expires +
         R"(,"mediaUrl":"m","protocolUrl":"p","pastorUrl":"e","observerUrl":"o",)"
         R"("mediaSocketUrl":"wss://s")";
}
std::string object_with(const std::string& expires) {
  return "{" + members(expires) + "}";
}
// nested(2) gives [[]]. An object around it adds one more level to the depth.
std::string nested(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

const std::string kGood = object_with("300");

struct Row {
  const char* name;
  std::string text;
  std::optional<std::uint64_t> expires;  // nothing: refused
};

TEST(RelayRoomDescriptorFromJson, ReadsOnlyAStrictDescriptor) {
  // Left open after six values, so that rows can close it at six, seven or eight.
  const std::string array_head = R"(["r1",300,"m","p","e","o")";
  // 18446744073709551615 is the largest 64-bit unsigned value; one more is refused, not wrapped or
  // rounded. The lifetime must be written as a plain integer, so 300.0 and 3e2 are refused
  // although both equal 300. Unknown keys are skipped, and RoomId counts as one because case
  // matters, but a repeated roomId is refused. Skipped values still count for depth: nested(127)
  // inside the object reaches 128 and passes, nested(128) reaches 129 and does not.
  const Row rows[] = {
      {"object", kGood, 300},
      {"other key order",
       R"({"mediaSocketUrl":"wss://s","observerUrl":"o","pastorUrl":"e","protocolUrl":"p",)"
       R"("mediaUrl":"m","expiresInSeconds":300,"roomId":"r1"})",
       300},
      {"extra key skipped", R"({"region":{"a":[1,null,"x"]},)" + members("300") + "}", 300},
      {"white space around", " \t\r\n" + kGood + "\n\r\t ", 300},
      {"array of seven", array_head + R"(,"wss://s"])", 300},
      {"largest", object_with("18446744073709551615"), 18446744073709551615u},
      {"zero", object_with("0"), 0},
      {"one past the largest", object_with("18446744073709551616"), std::nullopt},
      {"negative", object_with("-1"), std::nullopt},
      {"negative zero", object_with("-0"), std::nullopt},
      {"fraction", object_with("1.5"), std::nullopt},
      {"whole fraction", object_with("300.0"), std::nullopt},
      {"exponent", object_with("3e2"), std::nullopt},
      {"string lifetime", object_with("\"300\""), std::nullopt},
      {"null lifetime", object_with("null"), std::nullopt},
      {"missing mediaSocketUrl",
       R"({"roomId":"r1","expiresInSeconds":300,"mediaUrl":"m","protocolUrl":"p",)"
       R"("pastorUrl":"e","observerUrl":"o"})",
       std::nullopt},
      {"null mediaSocketUrl",
       R"({"roomId":"r1","expiresInSeconds":300,"mediaUrl":"m","protocolUrl":"p",)"
       R"("pastorUrl":"e","observerUrl":"o","mediaSocketUrl":null})",
       std::nullopt},
      {"roomId twice", R"({"roomId":"r0",)" + members("300") + "}", std::nullopt},
      {"key of another case", R"({"RoomId":"r0",)" + members("300") + "}", 300},
      {"number as link",
       R"({"roomId":7,"expiresInSeconds":300,"mediaUrl":"m",)"
       R"("protocolUrl":"p","pastorUrl":"e","observerUrl":"o",)"
       R"("mediaSocketUrl":"wss://s"})",
       std::nullopt},
      {"second value after", kGood + " {}", std::nullopt},
      {"text after", kGood + "x", std::nullopt},
      {"array of six", array_head + "]", std::nullopt},
      {"array of eight", array_head + R"(,"wss://s","x"])", std::nullopt},
      {"string at top", R"("r1")", std::nullopt},
      {"empty", "", std::nullopt},
      {"depth 128 in a skipped value", R"({"deep":)" + nested(127) + "," + members("300") + "}",
       300},
      {"depth 129 in a skipped value", R"({"deep":)" + nested(128) + "," + members("300") + "}",
       std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto read = relay_room_descriptor_from_json(row.text);
    // ASSERT, because the checks below dereference both optionals; a mismatch ends the test at
    // that row.
    ASSERT_EQ(read.has_value(), row.expires.has_value());
    if (!read) continue;
    EXPECT_EQ(read->expires_in_seconds, *row.expires);
    EXPECT_EQ(read->room_id, "r1");
    EXPECT_EQ(read->media_url, "m");
    EXPECT_EQ(read->protocol_url, "p");
    EXPECT_EQ(read->pastor_url, "e");
    EXPECT_EQ(read->observer_url, "o");
    EXPECT_EQ(read->media_socket_url, "wss://s");
  }
}

TEST(CloudRoomDescriptor, KeepsTheRelayAddressAsGivenAndHasNoPortNorPin) {
  // In a raw string the escape reaches the JSON parser undecoded; the parser turns it into the é
  // expected below.
  auto relay = relay_room_descriptor_from_json(R"(["r\u00e9",5,"m","p","e","o","wss://s"])");
  ASSERT_TRUE(relay);
  // The spaces around the address show that it is neither trimmed nor normalised. Boost.JSON
  // objects keep insertion order, so comparing the text fixes the order of the keys too.
  EXPECT_EQ(boost::json::serialize(to_json(cloud_room_descriptor(*relay, " https://relay/x "))),
            R"({"transport":"cloud","sessionId":"ré","port":0,"localAddress":" https://relay/x ",)"
            R"("mediaUrl":"m","protocolUrl":"p","pastorUrl":"e","observerUrl":"o",)"
            R"("expiresInSeconds":5,"pin":"","mediaSocketUrl":"wss://s"})");
}

}  // namespace
}  // namespace koravent::lan_room
