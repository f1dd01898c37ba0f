#pragma once

#include <optional>
#include <string_view>

#include "app/crash_report.h"

namespace koravent::app {

// Reads a stored report strictly: an object holding each of the six keys exactly once with its
// type (occurredAtMs a non-negative integer that fits 64 bits, written without fraction or
// exponent), keys in any order and unknown keys ignored; or an array of exactly six values in
// field order. JSON white space may surround it; anything else gives no report.
std::optional<CrashReport> read_crash_report(std::string_view text);

}  // namespace koravent::app
