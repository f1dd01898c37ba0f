/*
 * Checks the rules a room frame must pass before it counts, from parsing its text to spending its
 * message id. Small builders make valid envelopes, and a table pairs them with one edit, a role
 * and the expected verdict, which a single loop compares with room_message_well_formed at a fixed
 * time. Parsing has its own test, for duplicate keys, nesting depth and broken JSON. The replay
 * tests go through a server state with a hand-set clock, where validation comes first and
 * remembering the id second, so those tests depend on the order of their calls.
 */
#include "lan_room/room_validation.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <functional>
#include <string>

#include "lan_room/shared_room.h"
#include "manual_clocks.h"
#include "room_envelopes.h"

namespace koravent::lan_room {
namespace {

namespace json = boost::json;
using testing::uuid_number;

// The builders write this session id into the messages and the checks expect the same one, so an
// unedited message belongs to the right session.
const std::string kSession = "0123456789abcdef0123456789abcdef";
const std::string kDevice = "5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4a";
// Serves both as the sending time of the messages and as the time of the check, so an unedited
// message has an age of 0 ms and the time cases are plain offsets from it.
constexpr std::int64_t kNow = 1'760'000'000'000;

// Takes the role first, while testing::sender_info takes the device first. Both are strings, so a
// swapped pair would still compile.
json::object sender(const std::string& role = "pastor", const std::string& device = kDevice) {
  return testing::sender_info(device, role);
}

// Wraps a payload in an envelope that passes the envelope checks. The message id is the same on
// each call, so a test that needs several accepted messages from one guard must overwrite it. The
// version is the integer 1, because 1.0 and "1" are refused.
json::object base(json::object payload) {
  return {{"dravemil", "collaboration"},  {"protocolVersion", 1},
          {"messageId", uuid_number(1)},  {"sessionId", kSession},
          {"senderDeviceId", kDevice},    {"sentAtMs", kNow},
          {"payload", std::move(payload)}};
}

// The requester inside the payload repeats the envelope's device and names the pastor, so the
// message is valid for the role "pastor" and refused for "protocol".
json::object timing_request() {
  return base(testing::timing_request_payload(kSession, kDevice, "pastor", uuid_number(2), kNow));
}
// Like the timing request, it names the pastor and kDevice as its sender. Tests vary the text to
// probe the length and white-space limits.
json::object team_message(const std::string& text = "Two minutes please") {
  return base(
      testing::team_message_payload(kSession, kDevice, "pastor", uuid_number(3), text, kNow));
}
// Takes the ids as they are, even empty, repeated or of the wrong type, so that the refusal is
// left to the code under test. The requester is the pastor unless an edit replaces it.
json::object reorder_request(json::array ids) {
  return base({{"type", "programme-reorder-request"},
               {"request",
                {{"id", uuid_number(4)},
                 {"sessionId", kSession},
                 {"orderedItemIds", std::move(ids)},
                 {"requestedBy", sender()},
                 {"status", "pending"}}}});
}
// Builds a timing decision. The reorder variant is made from it by editing the payload's type,
// since both are accepted with the same remaining fields.
json::object decision(const std::string& request_id, const std::string& value) {
  return base(testing::decision_payload("timing-decision", request_id, value));
}

// Makes ids that differ from each other and have the wanted length, so that a case about count or
// length is not refused for a repeat. The length must be at least the number of digits in the
// highest index, or the id grows beyond it.
json::array item_ids(std::size_t count, std::size_t length) {
  json::array ids;
  for (std::size_t i = 0; i < count; ++i) {
    std::string id(length, 'a');
    // Overwrites the leading letters with the index: with length 8, index 0 gives "0aaaaaaa" and
    // index 100 gives "100aaaaa". The letters after the digits keep 1 and 10 apart.
    id.replace(0, std::to_string(i).size(), std::to_string(i));
    ids.emplace_back(id);
  }
  return ids;
}

using Edit = std::function<void(json::object&)>;

// One row of the table: make builds a fresh message, edit changes it in place, and role is the one
// the message is checked against, which need not be the role written inside it. The name is
// printed when the verdict differs from accepted.
struct Case {
  const char* name;
  std::function<json::object()> make;
  Edit edit;
  std::string role;
  bool accepted;
};

// Replaces or adds the value at the end of a path of keys. The path must not be empty, and the
// keys before the last must already lead to objects, otherwise at() or as_object() throws.
void set(json::object& object, std::initializer_list<std::string_view> path, json::value value) {
  json::object* at = &object;
  auto key = path.begin();
  // Stops one key short, so that at ends on the parent object and the last key can be assigned
  // even if it is not there yet.
  for (; std::next(key) != path.end(); ++key) at = &at->at(*key).as_object();
  (*at)[*key] = std::move(value);
}

json::object heartbeat() {
  return base(testing::heartbeat_payload());
}
// A payload with nothing but its type. That is enough for a snapshot or a request-snapshot, so
// those rows turn on the role alone.
json::object of_type(const char* type) {
  return base({{"type", type}});
}

// Stands in for "no change". The loop calls edit without testing it, and calling an empty
// std::function would throw.
const Edit kAsIs = [](json::object&) {};

// A row says only whether a message is refused, not by which rule. A refused row is therefore
// telling only if the rest of its message is valid, and the limits come in pairs, such as 300,000
// ms accepted and 300,001 ms refused.
std::vector<Case> cases() {
  // Returns an edit that does what set does, but later, when the row runs. The keys are copied
  // into a vector because the array behind an initializer_list is gone by then; the views
  // themselves point at string literals, which last.
  const auto on = [](std::initializer_list<std::string_view> path, json::value value) -> Edit {
    std::vector<std::string_view> keys(path);
    return [keys, value](json::object& o) {
      json::object* at = &o;
      for (std::size_t i = 0; i + 1 < keys.size(); ++i) at = &at->at(keys[i]).as_object();
      (*at)[keys.back()] = value;
    };
  };
  // Returns an edit that removes the last key of the path. Erasing a key that is absent does
  // nothing, so a misspelt last key would leave the message valid instead of failing loudly.
  const auto without = [](std::initializer_list<std::string_view> path) -> Edit {
    std::vector<std::string_view> keys(path);
    return [keys](json::object& o) {
      json::object* at = &o;
      for (std::size_t i = 0; i + 1 < keys.size(); ++i) at = &at->at(keys[i]).as_object();
      at->erase(keys.back());
    };
  };
  // 1 + 279 + 1 = 281 characters, but 279 without the outer spaces. Its refusal shows that the
  // limit of 280 applies to the text before trimming.
  const std::string spaces_280 = " " + std::string(279, 'x') + " ";
  return {
      // The envelope, in the order of the checks.
      {"a heartbeat", heartbeat, kAsIs, "observer", true},
      {"an array", heartbeat, [](json::object& o) { o = json::object(); }, "pastor", false},
      {"another product", heartbeat, on({"dravemil"}, "Collaboration"), "pastor", false},
      {"no product", heartbeat, without({"dravemil"}), "pastor", false},
      {"version 1.0", heartbeat, on({"protocolVersion"}, 1.0), "pastor", false},
      {"version \"1\"", heartbeat, on({"protocolVersion"}, "1"), "pastor", false},
      {"version 2", heartbeat, on({"protocolVersion"}, 2), "pastor", false},
      {"another session", heartbeat, on({"sessionId"}, "ffffffffffffffffffffffffffffffff"),
       "pastor", false},
      {"a message id that is no UUID", heartbeat, on({"messageId"}, "message-1"), "pastor", false},
      {"a numeric message id", heartbeat, on({"messageId"}, 7), "pastor", false},
      {"a sender id that is no UUID", heartbeat, on({"senderDeviceId"}, "phone"), "pastor", false},
      {"upper-case ids", heartbeat, on({"messageId"}, "5C0A3B4E-2F51-4D8E-9A41-6B1F0E2D3C4A"),
       "pastor", true},
      {"a braced id", heartbeat, on({"messageId"}, "{5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4a}"),
       "pastor", true},
      {"a URN id", heartbeat, on({"messageId"}, "urn:uuid:5c0a3b4e-2f51-4d8e-9a41-6b1f0e2d3c4a"),
       "pastor", true},
      {"a simple id", heartbeat, on({"senderDeviceId"}, "5c0a3b4e2f514d8e9a416b1f0e2d3c4a"),
       "pastor", true},
      {"a hyphen out of place", heartbeat,
       on({"messageId"}, "5c0a3b4e2-f51-4d8e-9a41-6b1f0e2d3c4a"), "pastor", false},
      {"sent 300,000 ms ago", heartbeat, on({"sentAtMs"}, kNow - 300'000), "pastor", true},
      {"sent 300,000 ms ahead", heartbeat, on({"sentAtMs"}, kNow + 300'000), "pastor", true},
      {"sent 300,001 ms ago", heartbeat, on({"sentAtMs"}, kNow - 300'001), "pastor", false},
      {"sent 300,001 ms ahead", heartbeat, on({"sentAtMs"}, kNow + 300'001), "pastor", false},
      {"a fractional time", heartbeat, on({"sentAtMs"}, 1760000000000.5), "pastor", false},
      {"a negative time", heartbeat, on({"sentAtMs"}, -1), "pastor", false},
      {"a time as text", heartbeat, on({"sentAtMs"}, json::string(std::to_string(kNow))), "pastor",
       false},
      {"no payload", heartbeat, without({"payload"}), "pastor", false},
      {"a payload without type", heartbeat, without({"payload", "type"}), "pastor", false},
      {"an unknown type", [] { return of_type("join"); }, kAsIs, "media", false},
      {"session-ended", [] { return of_type("session-ended"); }, kAsIs, "media", false},
      {"a type in another case", [] { return of_type("Heartbeat"); }, kAsIs, "media", false},
      {"an unknown role", heartbeat, kAsIs, "Pastor", false},

      // The permission matrix.
      {"media snapshot", [] { return of_type("snapshot"); }, kAsIs, "media", true},
      {"pastor snapshot", [] { return of_type("snapshot"); }, kAsIs, "pastor", false},
      {"observer request-snapshot", [] { return of_type("request-snapshot"); }, kAsIs, "observer",
       true},
      {"observer timing request",
       [] {
         // The request names an observer as its requester, in line with the role of the row. With
         // the default pastor it would be refused for the mismatch, and the permission rule would
         // go untested.
         return base(
             testing::timing_request_payload(kSession, kDevice, "observer", uuid_number(2), kNow));
       },
       kAsIs, "observer", false},
      {"observer team message",
       [] {
         // Here too the sender inside the message is an observer, so that only the missing
         // permission is left to refuse it.
         return base(testing::team_message_payload(kSession, kDevice, "observer", uuid_number(3),
                                                   "hi", kNow));
       },
       kAsIs, "observer", false},
      {"pastor decision", [] { return decision(uuid_number(2), "approve"); }, kAsIs, "pastor",
       false},
      {"media reorder request", [] { return reorder_request(item_ids(2, 4)); },
       [](json::object& o) {
         set(o, {"payload", "request", "requestedBy"}, sender("media"));
       },
       "media", false},

      // Timing requests.
      {"a timing request", timing_request, kAsIs, "pastor", true},
      {"a request for another role", timing_request, kAsIs, "protocol", false},
      {"a request naming another device", timing_request,
       on({"payload", "request", "requestedBy", "deviceId"}, json::string(uuid_number(9))),
       "pastor", false},
      {"a request without requestedBy", timing_request,
       without({"payload", "request", "requestedBy"}), "pastor", false},
      {"a request of another session", timing_request,
       on({"payload", "request", "sessionId"}, "ffffffffffffffffffffffffffffffff"), "pastor",
       false},
      {"a request that is not pending", timing_request,
       on({"payload", "request", "status"}, "approved"), "pastor", false},
      {"a request that is no object", timing_request, on({"payload", "request"}, "adjust"),
       "pastor", false},
      {"3,600,000 ms", timing_request, on({"payload", "request", "adjustmentMs"}, 3'600'000),
       "pastor", true},
      {"-3,600,000 ms", timing_request, on({"payload", "request", "adjustmentMs"}, -3'600'000),
       "pastor", true},
      {"3,600,001 ms", timing_request, on({"payload", "request", "adjustmentMs"}, 3'600'001),
       "pastor", false},
      {"-3,600,001 ms", timing_request, on({"payload", "request", "adjustmentMs"}, -3'600'001),
       "pastor", false},
      {"3,600,000.5 ms", timing_request, on({"payload", "request", "adjustmentMs"}, 3600000.5),
       "pastor", false},
      {"1.5 ms", timing_request, on({"payload", "request", "adjustmentMs"}, 1.5), "pastor", false},
      {"1e300 ms", timing_request, on({"payload", "request", "adjustmentMs"}, 1e300), "pastor",
       false},
      {"300,000.0 ms (a fraction in JSON)", timing_request,
       on({"payload", "request", "adjustmentMs"}, 300000.0), "pastor", false},
      {"\"abc\" ms", timing_request, on({"payload", "request", "adjustmentMs"}, "abc"), "pastor",
       false},
      {"\"300000\" ms", timing_request, on({"payload", "request", "adjustmentMs"}, "300000"),
       "pastor", false},
      {"null ms", timing_request, on({"payload", "request", "adjustmentMs"}, nullptr), "pastor",
       false},
      {"no adjustment", timing_request, without({"payload", "request", "adjustmentMs"}), "pastor",
       false},
      {"above the signed range", timing_request,
       on({"payload", "request", "adjustmentMs"}, std::uint64_t{9'223'372'036'854'775'808u}),
       "pastor", false},
      {"0 ms (a wrap-up)", timing_request, on({"payload", "request", "adjustmentMs"}, 0), "pastor",
       true},

      // Reorder requests.
      {"100 ids of 128 bytes", [] { return reorder_request(item_ids(100, 128)); }, kAsIs, "pastor",
       true},
      {"101 ids", [] { return reorder_request(item_ids(101, 8)); }, kAsIs, "pastor", false},
      {"no ids", [] { return reorder_request({}); }, kAsIs, "pastor", false},
      {"an empty id",
       [] {
         // The first id is valid, so a check that looked only at the first entry or at the count
         // would let this pass.
         return reorder_request({"a", ""});
       },
       kAsIs, "pastor", false},
      {"a 129-byte id", [] { return reorder_request(item_ids(1, 129)); }, kAsIs, "pastor", false},
      {"a number among the ids",
       [] {
         return reorder_request({"a", 2});
       },
       kAsIs, "pastor", false},
      {"a repeated id",
       [] {
         // The repeat is not next to its twin, so comparing neighbours would miss it.
         return reorder_request({"a", "b", "a"});
       },
       kAsIs, "pastor", false},
      {"a reorder request naming another role", [] { return reorder_request({"a"}); },
       [](json::object& o) {
         set(o, {"payload", "request", "requestedBy"}, sender("protocol"));
       },
       "pastor", false},

      // Decisions.
      {"approve", [] { return decision(uuid_number(2), "approve"); }, kAsIs, "media", true},
      {"counter", [] { return decision(uuid_number(2), "counter"); }, kAsIs, "media", true},
      {"Approve", [] { return decision(uuid_number(2), "Approve"); }, kAsIs, "media", false},
      {"a request id that is no UUID", [] { return decision("request-2", "decline"); }, kAsIs,
       "media", false},
      {"a reorder decision", [] { return decision(uuid_number(2), "decline"); },
       on({"payload", "type"}, "programme-reorder-decision"), "media", true},

      // Team messages.
      {"a team message naming another role", [] { return team_message(); }, kAsIs, "protocol",
       false},
      {"a pastor's team message", [] { return team_message(); }, kAsIs, "pastor", true},
      {"only spaces", [] { return team_message("   "); }, kAsIs, "pastor", false},
      {"only Unicode white space", [] { return team_message("\u3000\u00a0\u2028\t"); }, kAsIs,
       "pastor", false},
      {"280 characters", [] { return team_message(std::string(280, 'x')); }, kAsIs, "pastor", true},
      {"280 non-ASCII characters",
       [] {
         // Each round adds one character of two UTF-8 bytes: 280 characters in 560 bytes.
         // Acceptance shows that the limit counts characters, not bytes.
         std::string text;
         for (int i = 0; i < 280; ++i) text += "\xc3\xa9";
         return team_message(text);
       },
       kAsIs, "pastor", true},
      {"281 characters with spaces", [spaces_280] { return team_message(spaces_280); }, kAsIs,
       "pastor", false},
      {"a message id that is no UUID", [] { return team_message(); },
       on({"payload", "message", "id"}, "m-1"), "pastor", false},
      {"urgent as text", [] { return team_message(); }, on({"payload", "message", "urgent"}, "no"),
       "pastor", false},
      {"no acknowledgement flag", [] { return team_message(); },
       without({"payload", "message", "requiresAcknowledgement"}), "pastor", false},
      {"a message sent by another device", [] { return team_message(); },
       on({"payload", "message", "sentBy", "deviceId"}, json::string(uuid_number(9))), "pastor",
       false},
  };
}

TEST(RoomValidation, ChecksEveryEnvelopeAndPayloadRule) {
  for (const auto& c : cases()) {
    // Built anew for each row, so an edit cannot leak into the next one. EXPECT below lets the
    // loop go on, and one run reports all rows that differ.
    auto message = c.make();
    c.edit(message);
    EXPECT_EQ(room_message_well_formed(kSession, c.role, message, kNow), c.accepted) << c.name;
  }
}

TEST(RoomValidation, ReadsDuplicateKeysAsBrowsersDoAndRefusesDeepNesting) {
  // The last of two "sessionId" keys counts.
  std::string text = testing::text_of(heartbeat());
  // Cuts off the closing brace, adds a second sessionId and closes the object again. This relies
  // on the serialized text ending in that brace.
  const std::string duplicated =
      text.substr(0, text.size() - 1) + R"(,"sessionId":"ffffffffffffffffffffffffffffffff"})";
  auto parsed = parse_room_frame(duplicated);
  // Repeated keys are no parse error; it is the session check afterwards that refuses the frame.
  // The assertion also guards the dereference that follows.
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(room_message_well_formed(kSession, "pastor", *parsed, kNow));

  // Adds a third sessionId, the right one, behind the wrong one. Acceptance shows that the last
  // key wins, not that repeats are refused as such.
  const std::string repaired =
      duplicated.substr(0, duplicated.size() - 1) + R"(,"sessionId":")" + kSession + R"("})";
  parsed = parse_room_frame(repaired);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(room_message_well_formed(kSession, "pastor", *parsed, kNow));

  // The brackets are balanced, so depth is the only reason to refuse this text. The next text has
  // exactly kRoomFrameMaxDepth levels and passes, which makes the limit inclusive.
  const std::string deep = std::string(10'000, '[') + std::string(10'000, ']');
  EXPECT_FALSE(parse_room_frame(deep));
  const std::string fits =
      std::string(kRoomFrameMaxDepth, '[') + std::string(kRoomFrameMaxDepth, ']');
  EXPECT_TRUE(parse_room_frame(fits));
  // In turn: empty text, an unclosed object, a trailing comma, a comment, NaN, and a string
  // holding a byte that is not valid UTF-8.
  for (const char* broken : {"", "{", "{\"a\":1,}", "// no\n{}", "{\"a\":NaN}", "\"\xff\""}) {
    EXPECT_FALSE(parse_room_frame(broken)) << broken;
  }
}

// Gives each test a new server state, and so an empty guard, running on a clock that moves only
// when the test sets it.
class ReplayGuardTest : public ::testing::Test {
 protected:
  ReplayGuardTest() {
    // Matches the sentAtMs of the built messages, which would otherwise fall outside the accepted
    // time window.
    clocks_.set_wall_ms(kNow);
    state_ = make_room_server_state({kSession, "000000", "m", "p", "s", "o"}, clocks_.clocks());
  }
  // What accepting a frame asks of the guard: it passes, then its id is spent.
  bool validate(const json::object& message) {
    // The order matters: && skips the second call when validation refuses, so a refused frame
    // leaves its id unused. It also means as_string() is reached only for an id that validation
    // has found to be a string.
    return validate_room_message(state_, "pastor", message) &&
           remember_message_id(state_, message.at("messageId").as_string());
  }
  // Declared before state_, so it is destroyed after the state that was built from its clocks.
  testing::ManualClocks clocks_;
  RoomServerState state_;
};

TEST_F(ReplayGuardTest, AcceptsAMessageIdOnceUntilTheGuardHasBeenEmptied) {
  const auto message = heartbeat();
  EXPECT_TRUE(validate(message));
  EXPECT_FALSE(validate(message));

  // A refused frame does not spend its id.
  auto invalid = heartbeat();
  invalid["messageId"] = uuid_number(77);
  invalid["sessionId"] = "ffffffffffffffffffffffffffffffff";
  EXPECT_FALSE(validate(invalid));
  // Only the session is put right and the id stays the same, so acceptance here proves that the
  // refusal did not record it.
  invalid["sessionId"] = kSession;
  EXPECT_TRUE(validate(invalid));

  // Ids are remembered as their exact text.
  auto upper = heartbeat();
  upper["messageId"] = "00000000-0000-4000-8000-0000000000AA";
  auto lower = upper;
  lower["messageId"] = "00000000-0000-4000-8000-0000000000aa";
  EXPECT_TRUE(validate(upper));
  EXPECT_TRUE(validate(lower));

  // 4,096 ids fill the guard; the next frame empties it first, so even a repeat is new again.
  for (std::uint64_t n = 10'000; state_.seen_message_ids->lock()->size() < kReplayGuardLimit; ++n) {
    // The guard already holds four ids, so with a limit of 4,096 the loop adds 4,092, the last for
    // n = 14,091. The lock taken in the loop condition is a temporary released before this body
    // runs; keeping it would hold it while validate needs the guard.
    auto other = heartbeat();
    other["messageId"] = uuid_number(n);
    ASSERT_TRUE(validate(other));
  }
  EXPECT_TRUE(validate(message));
  // The size is 1, not the limit plus one: the old ids went all at once, and the only one held is
  // that of the frame just accepted.
  EXPECT_EQ(state_.seen_message_ids->lock()->size(), 1u);
  EXPECT_FALSE(validate(message));
}

TEST_F(ReplayGuardTest, UsesTheServerClockAndRefusesEverythingOnceItsLockIsUnusable) {
  auto message = heartbeat();
  // The message is now 300,001 ms old by the state's clock, one more than allowed. One millisecond
  // less and the same message passes, its id still unspent.
  clocks_.set_wall_ms(kNow + 300'001);
  EXPECT_FALSE(validate(message));
  clocks_.set_wall_ms(kNow + 300'000);
  EXPECT_TRUE(validate(message));

  try {
    // Needs a name: the lock must still be held when the exception leaves the block, since that is
    // what makes it unusable. A temporary would be released before the throw.
    auto seen = state_.seen_message_ids->lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  // A fresh id, because the earlier one is spent and would be refused anyway. The clock still
  // stands within the window, which leaves the unusable lock as the reason for the refusal.
  message["messageId"] = uuid_number(5);
  EXPECT_FALSE(validate(message));
}

// The match is on the exact text: a capital letter, a trailing space or an empty word is enough to
// be refused.
TEST(RoomDecision, AcceptsExactlyTheThreeWords) {
  for (const char* word : {"approve", "decline", "counter"}) EXPECT_TRUE(parse_room_decision(word));
  for (const char* word : {"Approve", "approve ", "", "accept"}) {
    EXPECT_FALSE(parse_room_decision(word)) << word;
  }
}

}  // namespace
}  // namespace koravent::lan_room
