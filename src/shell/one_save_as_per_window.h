#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "shell/save_as_dialog.h"

namespace koravent::shell {

// At most one Save As window per calling window. A request from a window whose Save As window
// is still open is answered Cancelled at once, so a double click opens one window, not two, and
// the page hears null for the second click.
class OneSaveAsPerWindow final : public SaveAsDialog {
 public:
  explicit OneSaveAsPerWindow(std::unique_ptr<SaveAsDialog> windows);
  void ask(SaveAsRequest request, std::function<void(SaveAsOutcome)> done) override;

 private:
  // Shared with the answers, which may come after this object is gone (the program ends).
  struct Open {
    std::mutex lock;
    std::set<std::string> labels;
  };
  std::shared_ptr<Open> open_;
  std::unique_ptr<SaveAsDialog> windows_;
};

}  // namespace koravent::shell
