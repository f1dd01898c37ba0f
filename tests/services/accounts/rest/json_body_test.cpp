// What the REST routes read of a body without building it: its shape, its rows' keys, a
// procedure's arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/accounts/rest/json_body.h"

namespace koravent::accounts {
namespace {

// Feeds small JSON texts to read_json_body and checks the summary it gives back: the rows' keys,
// the shape at the top, the scalar fields, the first nested value and the key at which reading
// stopped. The result is optional and holds nothing for text that is not exactly one JSON value.
// The helper turns that case into a marker list, so a refused text can stand in the same table as
// the readable ones.
std::vector<std::string> keys_of(const std::string& text) {
  const auto body = read_json_body(text);
  return body ? body->keys : std::vector<std::string>{"(not JSON)"};
}

TEST(JsonBody, RowsKeysAreReadOnceFromTheTopObjectOrEachObjectOfTheTopArray) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"one row", R"({"name":"a","items":[{"title":"x"}]})", {"name", "items"}},
      {"rows", R"([{"name":"a"},{"status":"b","name":"c"}])", {"name", "status"}},
      {"nested objects are not rows", R"([{"items":[{"deep":1}],"x":{"y":2}}])", {"items", "x"}},
      {"a key in parts", "[{\"na\\u006de\":1}]", {"name"}},
      {"not JSON", R"([{"name":)", {"(not JSON)"}},
      {"two texts", R"({} {})", {"(not JSON)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.text), c.keys) << c.name;
}

TEST(JsonBody, ShapesThatAreNoRowsAreTold) {
  EXPECT_TRUE(read_json_body(R"([1])")->row_not_object);
  EXPECT_TRUE(read_json_body(R"(["x"])")->row_not_object);
  EXPECT_TRUE(read_json_body(R"([[]])")->row_not_object);
  EXPECT_TRUE(read_json_body(R"([null])")->row_not_object);
  // Only the elements of the top array count as rows; scalars in an array below a row's key do not
  // set the flag.
  EXPECT_FALSE(read_json_body(R"([{"a":[1,"x",null]}])")->row_not_object);
  EXPECT_EQ(read_json_body("5")->top, JsonBody::Top::other);
  EXPECT_EQ(read_json_body("[]")->top, JsonBody::Top::array);
}

TEST(JsonBody, AProceduresArgumentsAreItsTopObjectsScalars) {
  const auto body = read_json_body(R"({"a":"text","b":12,"c":true,"d":null,"e":1.5})");
  ASSERT_TRUE(body);
  ASSERT_EQ(body->fields.size(), 5u);
  EXPECT_EQ(body->fields[0], (std::pair<std::string, std::optional<std::string>>{"a", "text"}));
  // Scalars are kept as text, while null becomes an absent value and so stays apart from the
  // string "null".
  EXPECT_EQ(body->fields[1].second, "12");
  EXPECT_EQ(body->fields[2].second, "true");
  EXPECT_EQ(body->fields[3].second, std::nullopt);
  EXPECT_FALSE(body->nested);
  EXPECT_EQ(read_json_body(R"({"a":1,"b":{"c":2}})")->nested, "b");
  EXPECT_EQ(read_json_body(R"({"a":[1]})")->nested, "a");
}

// Keys no table has stop the reading at once: more distinct ones than any row has columns, or
// one longer than any column's name.
TEST(JsonBody, ALongOrAnEndlessListOfKeysStopsTheReading) {
  std::string many = "[{";
  // Keys k0 to k63 make 64, so the 65th distinct key, k64, is the one reported and the rest stay
  // unread.
  for (int i = 0; i < 200; ++i)
    many += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":0";
  many += "}]";
  const auto endless = read_json_body(many);
  ASSERT_TRUE(endless);
  EXPECT_EQ(endless->keys.size(), JsonBody::kMostKeys);
  EXPECT_EQ(endless->unreadable_key, "k64");
  const auto long_key = read_json_body("{\"" + std::string(5000, 'x') + "\":1}");
  ASSERT_TRUE(long_key);
  // The key is reported cut to kKeyMost characters, not with all 5000.
  EXPECT_EQ(long_key->unreadable_key, std::string(JsonBody::kKeyMost, 'x'));
}

}  // namespace
}  // namespace koravent::accounts
