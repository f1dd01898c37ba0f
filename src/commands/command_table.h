#pragma once

#include <vector>

#include "commands/command_spec.h"

namespace koravent::commands {

// The twenty page commands: names, argument kinds, injected values, mode and bodies.
std::vector<CommandSpec> application_commands();

}  // namespace koravent::commands
