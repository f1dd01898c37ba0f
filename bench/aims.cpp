/*
 * Registration and lookup meet in one process-wide map keyed by base name, so an aim must be set
 * before its row is reported. Formatting a row adds a ratio only when its aim names a reference
 * that `seen` already holds with a positive time.
 */
#include "aims.h"

#include <cstdio>

namespace koravent::bench {

namespace {

std::map<std::string, Aim, std::less<>>& aims() {
  // Built on first use, because set_aim runs from namespace-scope constants in other files, before
  // main.
  static std::map<std::string, Aim, std::less<>> registered;
  return registered;
}

std::string figure(double seconds, const char* unit, double multiplier) {
  char text[32];
  const double value = seconds * multiplier;
  // From 1000 up, whole numbers avoid exponents: 2.5 s at multiplier 1000 prints "2500 ms", where
  // %.3g would give "2.5e+03 ms".
  std::snprintf(text, sizeof text, value >= 1000 ? "%.0f %s" : "%.3g %s", value, unit);
  return text;
}

}  // namespace

bool set_aim(std::string benchmark, Aim aim) {
  aims().insert_or_assign(std::move(benchmark), std::move(aim));
  return true;
}

std::string_view base_name(std::string_view row) {
  return row.substr(0, row.find('/'));
}

const Aim* aim_of(std::string_view row) {
  const auto found = aims().find(base_name(row));
  return found == aims().end() ? nullptr : &found->second;
}

std::string aim_line(std::string_view row, double seconds, const char* unit, double multiplier,
                     const std::map<std::string, double, std::less<>>& seen) {
  const Aim* aim = aim_of(row);
  std::string line = "  " + std::string(row) + ": " + figure(seconds, unit, multiplier);
  line += aim && !aim->text.empty() ? " (aim: " + aim->text + ")" : " (no aim set)";
  if (aim && !aim->reference.empty()) {
    const auto reference = seen.find(aim->reference);
    if (reference != seen.end() && reference->second > 0) {
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, "%.2f", seconds / reference->second);
      line += "; reference " + aim->reference + " " + figure(reference->second, unit, multiplier) +
              ", ratio " + ratio;
    }
  }
  return line;
}

}  // namespace koravent::bench
