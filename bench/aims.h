// What each Google Benchmark row aims at. The reporter in main.cpp prints one line under every
// row: its time, the aim, and, where the same run measured a reference row, that row's time and
// the ratio. A row nobody set an aim for says "(no aim set)".
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace koravent::bench {

struct Aim {
  std::string text{};       // as the benchmark's request set it, e.g. "under 300 ms"
  std::string reference{};  // the base name of a row measured earlier in the same run, or empty
  bool own_lines = false;   // the benchmark prints its figures and aims itself
};

// Sets the aim of the rows of one benchmark (its base name, every argument). Returns true so
// that a constant at namespace scope can hold the call.
bool set_aim(std::string benchmark, Aim aim);

// The aim of a row by its full name ("BM_X/1/iterations:1"); nullptr when none was set.
const Aim* aim_of(std::string_view row);

// The line printed under a row: `seconds` is its real time per iteration, `unit` and
// `multiplier` its display unit; `seen` holds the seconds of the rows already run, by base name.
std::string aim_line(std::string_view row, double seconds, const char* unit, double multiplier,
                     const std::map<std::string, double, std::less<>>& seen);

// "BM_X" of "BM_X/1/iterations:1".
std::string_view base_name(std::string_view row);

}  // namespace koravent::bench
