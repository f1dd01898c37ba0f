#pragma once

#include <string_view>

namespace koravent::shell {

// The event the host sends to the main window's page instead of closing it, while the page
// listens for it: the page then decides (it may ask the operator first) and quits itself.
inline constexpr std::string_view kCloseRequestedEvent = "window:close-requested";

enum class CloseOutcome {
  AskPage,      // hand the request to the page and keep the window
  EndProgram,   // end the event loop: every window closes, the run marker goes, exit code 0
  CloseWindow,  // close only this window
};

// What a close request of a window (close button, window.close(), window:close) does.
CloseOutcome decide_close(std::string_view label, bool page_listens_for_close);

}  // namespace koravent::shell
