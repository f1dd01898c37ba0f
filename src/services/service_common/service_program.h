#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "services/service_common/service_options.h"

namespace koravent::services {

// How a service introduces itself on its command line.
struct ServiceProgram {
  std::string_view name;                // "koravent-accounts"
  std::string_view what;                // one sentence on what it is
  std::string_view environment_prefix;  // "KORAVENT_ACCOUNTS_"
  std::vector<Flag> flags;
};

// A service's flags: each group's (its own, and those of the parts it shares with another, such
// as the listener and mail), in the order given.
std::vector<Flag> joined_flags(
    std::initializer_list<std::reference_wrapper<const std::vector<Flag>>> groups);

// The program's command line, read with its flags and its environment's prefix.
Result<ServiceOptions> read_command_line(const ServiceProgram& program,
                                         const std::vector<std::string>& arguments,
                                         EnvLookup environment);

// `--help` (or `-h`) anywhere on the command line.
bool asks_for_help(const std::vector<std::string>& arguments);

// The text `--help` prints: how to call the program, the environment form of its flags once,
// then one line per flag: the flag and the form of its value, what it does, its default.
std::string help_text(const ServiceProgram& program);

// The line a start refused for its command line prints: why, and where the flags are listed.
std::string command_line_refusal(const ServiceProgram& program, const std::string& reason);

}  // namespace koravent::services
