#include "shell/exit_signals.h"

#include <glib-unix.h>

#include <csignal>

namespace koravent::shell {

void install_exit_signals(const std::function<void()>& request_exit) {
  std::signal(SIGPIPE, SIG_IGN);
  // Lives for the rest of the process, like the handlers that use it.
  static auto* exit_request = new std::function<void()>(request_exit);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_CONTINUE;
        },
        exit_request);
  }
}

}  // namespace koravent::shell
