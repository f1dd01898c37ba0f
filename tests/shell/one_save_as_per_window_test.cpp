/*
 * Checks that a window has at most one save-as dialog open and that its caller hears an outcome
 * even when the dialog is lost. OneSaveAsPerWindow wraps another SaveAsDialog, here a fake that
 * stores requests without answering. Tests answer or drop the stored callbacks and look at what
 * each caller heard.
 */
#include "shell/one_save_as_per_window.h"

#include <gtest/gtest.h>

#include <optional>

namespace koravent::shell {
namespace {

using Kind = SaveAsOutcome::Kind;

// Keeps the callbacks it is given; the test decides what becomes of them.
class KeptWindows final : public SaveAsDialog {
 public:
  void ask(SaveAsRequest request, std::function<void(SaveAsOutcome)> done) override {
    labels.push_back(request.parent_label);
    callbacks.push_back(std::move(done));
  }
  std::vector<std::string> labels;
  std::vector<std::function<void(SaveAsOutcome)>> callbacks;
};

// What one caller heard; shared, since a kept callback may outlive the test's locals.
struct Heard {
  std::shared_ptr<std::optional<Kind>> heard = std::make_shared<std::optional<Kind>>();
  std::function<void(SaveAsOutcome)> callback() {
    // The callback holds its own share of the slot, so it can still write after this object is
    // gone.
    return [heard = heard](SaveAsOutcome outcome) { *heard = outcome.kind; };
  }
  const std::optional<Kind>& kind() const { return *heard; }
};

SaveAsRequest from(std::string label) {
  SaveAsRequest request;
  request.parent_label = std::move(label);
  return request;
}

class OneSaveAsPerWindowTest : public ::testing::Test {
 protected:
  // dialog_ owns this object; the raw pointer only lets tests look inside. It must be declared
  // before dialog_, which is built from it.
  KeptWindows* windows_ = new KeptWindows;
  OneSaveAsPerWindow dialog_{std::unique_ptr<SaveAsDialog>(windows_)};
};

TEST_F(OneSaveAsPerWindowTest, EachWindowHasItsOwnSaveAsWindow) {
  Heard main, output, main_again;
  dialog_.ask(from("main"), main.callback());
  dialog_.ask(from("koravent-output-1"), output.callback());
  dialog_.ask(from("main"), main_again.callback());
  // The second request from main never reached the inner dialog.
  EXPECT_EQ(windows_->labels, (std::vector<std::string>{"main", "koravent-output-1"}));
  EXPECT_FALSE(main.kind());
  EXPECT_FALSE(output.kind());
  EXPECT_EQ(main_again.kind(), Kind::Cancelled) << "the page hears null";

  // An answer frees the label, so main can ask again below.
  windows_->callbacks[0](SaveAsOutcome{Kind::Chosen, "/tmp/x.pdf"});
  EXPECT_EQ(main.kind(), Kind::Chosen);
  Heard main_later;
  dialog_.ask(from("main"), main_later.callback());
  EXPECT_EQ(windows_->labels.size(), 3u) << "answered: main may open a window again";
  EXPECT_FALSE(main_later.kind());
}

TEST_F(OneSaveAsPerWindowTest, AWindowLostWithoutAnAnswerIsNoAnswerAndFreesItsCaller) {
  Heard lost, next;
  dialog_.ask(from("main"), lost.callback());
  // Destroys the callback without calling it; that alone must report NoAnswer and free the label.
  windows_->callbacks.clear();
  EXPECT_EQ(lost.kind(), Kind::NoAnswer);

  dialog_.ask(from("main"), next.callback());
  // The labels were not cleared, so 2 counts the lost request and the new one.
  EXPECT_EQ(windows_->labels.size(), 2u);
  EXPECT_FALSE(next.kind());
}

}  // namespace
}  // namespace koravent::shell
