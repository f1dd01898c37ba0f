#pragma once

#include "commands/command.h"

namespace koravent::app {

// Ends the program: removes the run marker, then asks the event loop to end with code 0.
commands::CommandResult quit_app(commands::AppHandle& app);

}  // namespace koravent::app
