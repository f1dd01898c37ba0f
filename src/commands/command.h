#pragma once

#include <boost/json/value.hpp>
#include <string>

#include "base/result.h"

namespace koravent::lan_room {
class CollaborationHost;
}

namespace koravent::shell {
class SaveAsDialog;
}

namespace koravent::commands {

// What a command body answers: its JSON value, or one fixed failure text for the page.
using CommandResult = Result<boost::json::value>;

// The application handle injected as "app": what command bodies may ask of the running
// program. The desktop layer implements it; tests supply their own.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // Ends the event loop with exit code 0 (the exit event follows).
  virtual void request_exit() = 0;
  // Label of the window that made the current call ("main" and the like).
  virtual std::string calling_window_label() const = 0;
  // The Save As window service; its windows belong to the calling window.
  virtual shell::SaveAsDialog& save_as_dialog() = 0;
};

}  // namespace koravent::commands
