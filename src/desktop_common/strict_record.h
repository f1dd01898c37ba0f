#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace koravent {

enum class RecordFieldKind {
  Text,
  // A non-negative whole number that fits 64 bits, written without fraction, exponent or sign.
  UnsignedInteger,
};

struct RecordField {
  std::string_view key;
  RecordFieldKind kind;
};

using RecordValue = std::variant<std::string, std::uint64_t>;

// Reads a record of fixed fields strictly: a JSON object holding each key exactly once (exact
// case, any order; other keys are skipped whatever they hold) or an array of exactly the
// fields' values in their order; each value of its kind, never null. JSON white space may
// surround it, nothing else. Containers may nest at most `max_depth` levels, the record's own
// included. The values come back in the fields' order; nothing when any rule is broken.
std::optional<std::vector<RecordValue>> read_strict_record(std::string_view text,
                                                           std::span<const RecordField> fields,
                                                           std::size_t max_depth);

}  // namespace koravent
