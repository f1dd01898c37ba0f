#pragma once

#include "base/environment.h"

namespace koravent::shell {
class DesktopApp;
}

namespace koravent::app {

// The start-up hook: runs on the main thread once the main window exists and before the first
// page call. Window state, the data folder, the start-of-run marker sequence, the panic hook.
void on_setup(shell::DesktopApp& app, const EnvLookup& env);

// The run-event handler for the exit event: the run ended cleanly.
void on_exit_event();

}  // namespace koravent::app
