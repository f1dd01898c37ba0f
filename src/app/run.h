#pragma once

namespace koravent::app {

// Builds and runs the application; answers the process's exit code when the event loop ends.
int run();

}  // namespace koravent::app
