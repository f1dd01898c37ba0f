#pragma once

#include "shell/updater/update_sources.h"

namespace koravent::app {

// Builds and runs the application, taking releases from `updates`; answers the process's exit
// code when the event loop ends.
int run(const shell::UpdateSources& updates);

}  // namespace koravent::app
