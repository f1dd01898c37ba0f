#pragma once

#include <string>
#include <string_view>

#include "commands/command_spec.h"

namespace koravent::commands {

// The body of a command whose feature is not in this version yet: it refuses every call with
// one fixed sentence, after the arguments were checked like any other call.
inline CommandBody unavailable_command(std::string_view name) {
  return [text = "Koravent cannot do this yet: " + std::string(name) +
                 " arrives in a later version."](const Injection&, const CallArguments&)
             -> CommandResult { return fail(text); };
}

}  // namespace koravent::commands
