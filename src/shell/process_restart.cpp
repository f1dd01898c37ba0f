#include "shell/process_restart.h"

#include <unistd.h>

namespace koravent::shell {

void restart_process() {
  char* const arguments[] = {const_cast<char*>("koravent"), nullptr};
  // Every descriptor we own is close-on-exec, so the new start inherits no lock or socket.
  execv("/proc/self/exe", arguments);
}

}  // namespace koravent::shell
