#pragma once

#include <memory>

namespace koravent::shell {

// Keeps the desktop's screensaver and screen blanking away while a stage output is shown,
// through the session bus's org.freedesktop.ScreenSaver. Without a session bus (a bare X
// server, a test) nothing happens. Main thread only.
class ScreenSaverInhibitor {
 public:
  ScreenSaverInhibitor();
  ~ScreenSaverInhibitor();
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  void set_inhibited(bool inhibited);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace koravent::shell
