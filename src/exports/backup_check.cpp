/*
 * Decides whether a text may be saved as a backup, going from cheap checks to detailed ones: size,
 * JSON syntax, product and schema version, then the members of `data`. The first check to fail
 * picks the sentence returned. A member needs a permitted key and a string value; what the string
 * holds is not examined, nor are other top-level members.
 */
#include "exports/backup_check.h"

#include <array>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

namespace koravent::exports {
namespace {

// Each name counts under both prefixes of is_backup_key, so these ten permit twenty keys.
constexpr std::array<std::string_view, 10> kStoreKeys = {
    "activity.v1", "outputs.v1",          "programmes.v1", "reports.v1", "quiz.v1",
    "settings.v1", "templates.seeded.v1", "templates.v1",  "theme.v1",   "timer-rooms.v1"};

bool is_base36(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// The account part of the quiz keys: "signed-out" or the base-36 hash (at most 2^32 - 1, so
// one to seven characters).
bool is_account_part(std::string_view part) {
  if (part == "signed-out") return true;
  if (part.empty() || part.size() > 7) return false;
  for (char c : part) {
    if (!is_base36(c)) return false;
  }
  return true;
}

bool is_account_quiz_key(std::string_view key) {
  for (auto [prefix, suffix] :
       {std::pair<std::string_view, std::string_view>{"koravent.quiz.", ".v2"},
        {"koravent.quiz-history.", ".v1"}}) {
    // The size test keeps prefix and suffix from overlapping and leaves at least one character
    // between them: "koravent.quiz.1z.v2" yields "1z".
    if (key.size() > prefix.size() + suffix.size() && key.starts_with(prefix) &&
        key.ends_with(suffix)) {
      return is_account_part(key.substr(prefix.size(), key.size() - prefix.size() - suffix.size()));
    }
  }
  return false;
}

bool is_product(const boost::json::value* product) {
  return product != nullptr && product->is_string() &&
         (product->get_string() == "Koravent" || product->get_string() == "Dravemil");
}

// The integer 1 as written: 1.0, 1e0 and "1" are read as other kinds and do not count.
bool is_schema_one(const boost::json::value* version) {
  if (version == nullptr) return false;
  if (version->is_int64()) return version->get_int64() == 1;
  if (version->is_uint64()) return version->get_uint64() == 1;
  return false;
}

}  // namespace

bool is_backup_key(std::string_view key) {
  for (std::string_view prefix : {"koravent.", "dravemil."}) {
    if (!key.starts_with(prefix)) continue;
    for (auto store : kStoreKeys) {
      if (key.substr(prefix.size()) == store) return true;
    }
  }
  // Account keys are accepted under the "koravent." prefix alone.
  return is_account_quiz_key(key);
}

std::optional<std::string_view> check_backup_json(std::string_view content) {
  // Tested before parsing, so an oversized text never costs the memory of a tree. Exactly
  // 8,000,000 bytes still pass.
  if (content.size() > kBackupLimit) return "The backup exceeds Koravent's 8 MB safety limit.";

  // Holds the memory of the parsed tree, so it is declared before `backup` and outlives it.
  boost::json::monotonic_resource arena;
  boost::json::parse_options options;
  // Deeper than the backup writer ever nests; the default of 32 would refuse sound files.
  options.max_depth = 128;
  boost::system::error_code error;
  const auto backup = boost::json::parse(content, error, &arena, options);
  if (error) return "The backup is not valid JSON.";

  const auto* top = backup.if_object();
  if (top == nullptr || !is_product(top->if_contains("product")) ||
      !is_schema_one(top->if_contains("schemaVersion"))) {
    return "The backup format is not supported.";
  }
  const auto* data = top->if_contains("data");
  if (data == nullptr || !data->is_object()) return "The backup does not contain Koravent data.";
  // An empty `data` object passes, as there is no member to refuse.
  for (const auto& member : data->get_object()) {
    if (!is_backup_key(member.key()) || !member.value().is_string()) {
      return "The backup contains unsupported data.";
    }
  }
  return std::nullopt;
}

}  // namespace koravent::exports
