/*
 * Passes backup texts to check_backup_json and compares the sentence it answers, where no answer
 * means the backup is accepted. Small builders wrap the varying part in an otherwise valid backup,
 * so a case differs from a passing one in a single respect. The cases also fix the order of the
 * tests: size, JSON syntax, product and version, presence of data, then the keys and values inside
 * it.
 */
#include "exports/backup_check.h"

#include <gtest/gtest.h>

#include <string>

namespace koravent::exports {
namespace {

constexpr std::string_view kTooLarge = "The backup exceeds Koravent's 8 MB safety limit.";
constexpr std::string_view kNotJson = "The backup is not valid JSON.";
constexpr std::string_view kFormat = "The backup format is not supported.";
constexpr std::string_view kNoData = "The backup does not contain Koravent data.";
constexpr std::string_view kUnsupported = "The backup contains unsupported data.";
// Stands for an absent answer, so that passing cases fit the same table column as refusals.
constexpr std::string_view kPasses = "";

// The arguments are raw JSON text, not values: a string must bring its own quotes. That lets a
// case spell the version as 1.0, 1e0 or "1".
std::string backup(std::string data, std::string product = "\"Koravent\"",
                   std::string version = "1") {
  return "{\"product\":" + product + ",\"schemaVersion\":" + version +
         ",\"appVersion\":\"0.22.10\",\"exportedAt\":\"2024-05-05T10:00:00.000Z\",\"data\":" +
         data + "}";
}

// A passing backup padded inside a string value to exactly `size` bytes.
std::string backup_of_size(std::size_t size) {
  const std::string frame = backup("{\"koravent.settings.v1\":\"\"}");
  std::string text =
      backup("{\"koravent.settings.v1\":\"" + std::string(size - frame.size(), 'a') + "\"}");
  return text;
}

TEST(BackupCheck, TestsInOrderWithTheirOwnSentences) {
  struct Case {
    const char* name;
    std::string content;
    std::string_view answer;
  };
  // Where several tests would fail, the answer shows which comes first: 8,000,001 opening braces
  // are no JSON either, yet the size sentence is expected. The version must be written as the
  // integer 1, so 1.0 and 1e0 are refused though numerically equal. In per-account quiz keys the
  // account part may be "signed-out" or lower-case letters and digits; seven characters pass and
  // eight do not. Quiz state uses v2 and quiz history v1, and neither is accepted under the
  // earlier prefix.
  const std::vector<Case> cases = {
      {"empty data", backup("{}"), kPasses},
      {"every current key", backup(R"({"koravent.activity.v1":"[]","koravent.outputs.v1":"[]",
        "koravent.programmes.v1":"[]","koravent.reports.v1":"[]","koravent.quiz.v1":"{}",
        "koravent.settings.v1":"{}","koravent.templates.seeded.v1":"true",
        "koravent.templates.v1":"[]","koravent.theme.v1":"\"dark\"",
        "koravent.timer-rooms.v1":"[]"})"),
       kPasses},
      {"Dravemil with earlier keys",
       backup(R"({"dravemil.reports.v1":"[]","dravemil.theme.v1":"x"})", "\"Dravemil\""), kPasses},
      {"per-account quiz keys",
       backup(R"({"koravent.quiz.signed-out.v2":"{}","koravent.quiz.7aigaz.v2":"{}",
        "koravent.quiz-history.1z141z3.v1":"[]"})"),
       kPasses},
      {"white space around", " \n\t" + backup("{}") + "\r\n ", kPasses},
      {"exactly 8,000,000 bytes", backup_of_size(8'000'000), kPasses},
      {"8,000,001 bytes", backup_of_size(8'000'001), kTooLarge},
      {"8,000,001 bytes of rubbish", std::string(8'000'001, '{'), kTooLarge},
      {"not JSON", "Koravent backup", kNotJson},
      {"empty text", "", kNotJson},
      {"byte-order mark first", "\xEF\xBB\xBF" + backup("{}"), kNotJson},
      {"two values", backup("{}") + " {}", kNotJson},
      {"trailing comma", "{\"product\":\"Koravent\",}", kNotJson},
      {"an array", "[" + backup("{}") + "]", kFormat},
      {"product in lower case", backup("{}", "\"koravent\""), kFormat},
      {"product missing", R"({"schemaVersion":1,"data":{}})", kFormat},
      {"schemaVersion 1.0", backup("{}", "\"Koravent\"", "1.0"), kFormat},
      {"schemaVersion 1e0", backup("{}", "\"Koravent\"", "1e0"), kFormat},
      {"schemaVersion \"1\"", backup("{}", "\"Koravent\"", "\"1\""), kFormat},
      {"schemaVersion -1", backup("{}", "\"Koravent\"", "-1"), kFormat},
      {"schemaVersion 2", backup("{}", "\"Koravent\"", "2"), kFormat},
      {"schemaVersion missing", R"({"product":"Koravent","data":{}})", kFormat},
      {"data missing", R"({"product":"Koravent","schemaVersion":1})", kNoData},
      {"data an array", backup("[]"), kNoData},
      {"data a string", backup("\"{}\""), kNoData},
      {"a key outside the list", backup(R"({"koravent.timer.v1":"{}"})"), kUnsupported},
      {"a known key with a number", backup(R"({"koravent.settings.v1":5})"), kUnsupported},
      {"a known key with an object", backup(R"({"koravent.settings.v1":{}})"), kUnsupported},
      {"a key in the wrong case", backup(R"({"Koravent.settings.v1":"{}"})"), kUnsupported},
      {"current store with a v2 suffix", backup(R"({"koravent.settings.v2":"{}"})"), kUnsupported},
      {"account part too long", backup(R"({"koravent.quiz.12345678.v2":"{}"})"), kUnsupported},
      {"account part upper case", backup(R"({"koravent.quiz.ABC.v2":"{}"})"), kUnsupported},
      {"account part empty", backup(R"({"koravent.quiz..v2":"{}"})"), kUnsupported},
      {"history with the state's version", backup(R"({"koravent.quiz-history.abc.v2":"[]"})"),
       kUnsupported},
      {"per-account keys under the earlier prefix", backup(R"({"dravemil.quiz.abc.v2":"{}"})"),
       kUnsupported},
  };
  for (const auto& c : cases) {
    // The answer is optional; value_or turns none into the empty text that passing cases expect.
    const auto answer = check_backup_json(c.content);
    EXPECT_EQ(answer.value_or(kPasses), c.answer) << c.name;
  }
}

TEST(BackupCheck, OtherMembersAreNotExaminedAndNestingIsNotCappedEarly) {
  // One hundred arrays inside each other, closed again, form valid JSON that a low depth limit in
  // the parser would refuse. The unknown member "x" and the numeric appVersion must not matter
  // either.
  std::string deep(100, '[');
  deep += std::string(100, ']');
  EXPECT_FALSE(check_backup_json(R"({"product":"Koravent","schemaVersion":1,"data":{},"x":)" +
                                 deep + ",\"appVersion\":5}")
                   .has_value());
}

}  // namespace
}  // namespace koravent::exports
