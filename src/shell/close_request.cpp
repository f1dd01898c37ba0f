#include "shell/close_request.h"

namespace koravent::shell {

CloseOutcome decide_close(std::string_view label, bool page_listens_for_close) {
  // Only the main window's page guards its close; the program lives as long as that window.
  if (label != "main") return CloseOutcome::CloseWindow;
  return page_listens_for_close ? CloseOutcome::AskPage : CloseOutcome::EndProgram;
}

}  // namespace koravent::shell
