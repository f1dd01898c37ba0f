#pragma once

#include <functional>

namespace koravent::shell {

// SIGPIPE is ignored (a phone dropping its socket must not end the program); SIGTERM, SIGINT
// and SIGHUP take the normal exit path, so a logout is a clean exit and not a crash.
void install_exit_signals(const std::function<void()>& request_exit);

}  // namespace koravent::shell
