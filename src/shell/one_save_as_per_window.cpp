/*
 * Wraps another dialog and tracks, under a mutex, which windows have a request pending.
 */
#include "shell/one_save_as_per_window.h"

#include "desktop_common/answer_once.h"

namespace koravent::shell {

OneSaveAsPerWindow::OneSaveAsPerWindow(std::unique_ptr<SaveAsDialog> windows)
    : open_(std::make_shared<Open>()), windows_(std::move(windows)) {}

void OneSaveAsPerWindow::ask(SaveAsRequest request, std::function<void(SaveAsOutcome)> done) {
  bool already_open = false;
  {
    std::lock_guard hold(open_->lock);
    // insert reports false in second when the label was already present.
    already_open = !open_->labels.insert(request.parent_label).second;
  }
  // Called after the lock is released, so done may call ask again without deadlock.
  if (already_open) return done(SaveAsOutcome{SaveAsOutcome::Kind::Cancelled, {}});

  // The window's answer, or its loss, frees the calling window for its next request.
  auto closed = [open = open_, label = request.parent_label,
                 done = std::move(done)](SaveAsOutcome outcome) {
    {
      std::lock_guard hold(open->lock);
      // Erased before done runs, so a new request made from inside done is accepted.
      open->labels.erase(label);
    }
    done(std::move(outcome));
  };
  windows_->ask(std::move(request),
                answer_once<SaveAsOutcome>(std::move(closed),
                                           SaveAsOutcome{SaveAsOutcome::Kind::NoAnswer, {}}));
}

}  // namespace koravent::shell
