#pragma once

namespace koravent::shell {

// Replaces this process with a fresh start of the same executable. Called after the normal
// exit path has run; returns only when the new start could not be made.
void restart_process();

}  // namespace koravent::shell
