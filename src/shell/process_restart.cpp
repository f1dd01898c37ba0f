#include "shell/process_restart.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace koravent::shell {

void restart_process(const std::optional<std::filesystem::path>& executable) {
  char* const arguments[] = {const_cast<char*>("koravent"), nullptr};
  // Every descriptor we own is close-on-exec, so the new start inherits no lock or socket.
  setenv(std::string(kRestartedVariable).c_str(), "1", 1);
  execv(executable ? executable->c_str() : "/proc/self/exe", arguments);
}

}  // namespace koravent::shell
