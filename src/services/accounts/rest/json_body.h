#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace koravent::accounts {

// What the REST routes need of a JSON body, read as it streams by without building it: an
// upload's rows can be millions of tiny values, which as a tree would cost many times the text.
struct JsonBody {
  enum class Top { object, array, other } top = Top::other;
  // The keys of its rows (the top object's, or those of every object in the top array), each
  // once, in the order first seen, at most kMostKeys of them.
  std::vector<std::string> keys;
  // Something in the top array is not an object.
  bool row_not_object = false;
  // The top object's values, for a procedure's arguments: a string as its text, a number or a
  // true or false as written, null as none; `nested` names a key whose value is an array or
  // an object (none: every value is one of those).
  std::vector<std::pair<std::string, std::optional<std::string>>> fields;
  std::optional<std::string> nested;

  // A key past this many distinct ones, or longer than kKeyMost bytes, ends the reading: no row
  // of any table has that many columns, no column that long a name.
  static constexpr std::size_t kMostKeys = 64;
  static constexpr std::size_t kKeyMost = 63;
  // The key that ended the reading that way, cut to kKeyMost bytes.
  std::optional<std::string> unreadable_key;
};

// The body's shape; none when it is not one JSON text (or is nested deeper than 32 levels).
std::optional<JsonBody> read_json_body(std::string_view text);

}  // namespace koravent::accounts
