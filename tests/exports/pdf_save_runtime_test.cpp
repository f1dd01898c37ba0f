// The PDF saves as the page reaches them, on a runtime as small as the real one: a Save As
// window that waits for the operator must not hold a runtime thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "desktop_common/runtime.h"
#include "exports/export_fixture.h"
#include "shell/one_save_as_per_window.h"

namespace koravent::exports::testing {
namespace {

namespace fs = std::filesystem;
using namespace koravent::commands;
using Kind = shell::SaveAsOutcome::Kind;

// Generous: an answer that needs this long is no answer at all.
constexpr auto kAnswerWait = std::chrono::seconds(20);

// "%PDF-%%EOF" as the page sends it, a plain array of numbers.
const std::string kPdfArray = "[37,80,68,70,45,37,37,69,79,70]";

// Keeps every window open until the test answers it, as an operator would.
class HeldWindows final : public shell::SaveAsDialog {
 public:
  void ask(shell::SaveAsRequest request, std::function<void(shell::SaveAsOutcome)> done) override {
    std::lock_guard hold(lock_);
    open_.emplace_back(request.parent_label, std::move(done));
    ++asked_;
    changed_.notify_all();
  }

  // True once `count` windows have been asked for in all; waits a bounded time.
  bool wait_until_asked(std::size_t count) {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, kAnswerWait, [&] { return asked_ >= count; });
  }

  std::size_t asked() {
    std::lock_guard hold(lock_);
    return asked_;
  }

  // The operator answers the open window of that calling window.
  void answer(const std::string& label, shell::SaveAsOutcome outcome) {
    std::function<void(shell::SaveAsOutcome)> done;
    {
      std::lock_guard hold(lock_);
      for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->first != label) continue;
        done = std::move(it->second);
        open_.erase(it);
        break;
      }
    }
    ASSERT_TRUE(done) << "no window open for " << label;
    done(std::move(outcome));
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, std::function<void(shell::SaveAsOutcome)>>> open_;
  std::size_t asked_ = 0;
};

class CallingWindow final : public AppHandle {
 public:
  CallingWindow(std::string label, shell::SaveAsDialog& dialog)
      : label_(std::move(label)), dialog_(dialog) {}
  void request_exit() override {}
  std::string calling_window_label() const override { return label_; }
  shell::SaveAsDialog& save_as_dialog() override { return dialog_; }

 private:
  std::string label_;
  shell::SaveAsDialog& dialog_;
};

class PdfSaveOnTheRuntime : public ::testing::Test {
 protected:
  std::future<Reply> call(std::string_view name, const std::string& label, std::string arguments) {
    auto reply = std::make_shared<std::promise<Reply>>();
    auto answered = reply->get_future();
    const bool handled =
        dispatcher_.dispatch(name, std::move(arguments),
                             Injection{std::make_shared<CallingWindow>(label, dialog_), nullptr},
                             [reply](Reply r) { reply->set_value(std::move(r)); });
    EXPECT_TRUE(handled) << name;
    return answered;
  }

  static Reply answer_of(std::future<Reply>& reply) {
    if (reply.wait_for(kAnswerWait) != std::future_status::ready) {
      return Reply{false, "no answer"};
    }
    return reply.get();
  }

  TempFolder folder_;
  HeldWindows* windows_ = new HeldWindows;
  shell::OneSaveAsPerWindow dialog_{std::unique_ptr<shell::SaveAsDialog>(windows_)};
  // As few threads as the smallest real runtime.
  Runtime runtime_{2, {}};
  Dispatcher dispatcher_{pdf_saves_and_another_task(), runtime_.executor(),
                         PanicPolicy{{}, "panic"}};

  // The two PDF saves as the program's own table has them, and a task of no consequence.
  static std::vector<CommandSpec> pdf_saves_and_another_task() {
    std::vector<CommandSpec> table;
    OutboundHttp outbound(1);
    for (auto& spec : application_commands(outbound)) {
      if (spec.name.ends_with("_pdf")) table.push_back(std::move(spec));
    }
    table.push_back({"another_task",
                     {},
                     Injected::None,
                     CommandMode::Task,
                     [](const Injection&, const CallArguments&) {
                       return CommandResult(boost::json::value("done"));
                     }});
    return table;
  }
};

TEST_F(PdfSaveOnTheRuntime, OpenWindowsHoldNoThreadAndEachAnswerFinishesItsTask) {
  const std::string quiz = R"({"bytes":)" + kPdfArray + "}";
  const std::string service = R"({"bytes":)" + kPdfArray + R"(,"singleService":true})";

  auto from_main = call("save_quiz_report_pdf", "main", quiz);
  auto from_output = call("save_service_report_pdf", "koravent-output-stage", service);
  ASSERT_TRUE(windows_->wait_until_asked(2));

  {
    SCOPED_TRACE("a third task runs while both windows are open");
    auto other = call("another_task", "main", "{}");
    auto reply = answer_of(other);
    EXPECT_TRUE(reply.ok) << reply.payload;
    EXPECT_EQ(reply.payload, R"("done")");
  }
  {
    SCOPED_TRACE("a second request from a window whose Save As window is open");
    auto again = call("save_quiz_report_pdf", "main", quiz);
    auto reply = answer_of(again);
    EXPECT_TRUE(reply.ok) << reply.payload;
    EXPECT_EQ(reply.payload, "null");
    EXPECT_EQ(windows_->asked(), 2u) << "no second window opens";
  }
  {
    SCOPED_TRACE("the operator's choice finishes the task and writes the file");
    const auto chosen = folder_.path() / "Sunday quiz.pdf";
    windows_->answer("main", {Kind::Chosen, chosen});
    auto reply = answer_of(from_main);
    EXPECT_TRUE(reply.ok) << reply.payload;
    EXPECT_EQ(reply.payload, "\"" + chosen.string() + "\"");
    EXPECT_EQ(read_text(chosen), "%PDF-%%EOF");
  }
  {
    SCOPED_TRACE("cancel answers null and writes nothing");
    windows_->answer("koravent-output-stage", {Kind::Cancelled, {}});
    auto reply = answer_of(from_output);
    EXPECT_TRUE(reply.ok) << reply.payload;
    EXPECT_EQ(reply.payload, "null");
  }
  {
    SCOPED_TRACE("an answered window frees its caller for the next request");
    auto next = call("save_quiz_report_pdf", "main", quiz);
    ASSERT_TRUE(windows_->wait_until_asked(3));
    windows_->answer("main", {Kind::Cancelled, {}});
    auto reply = answer_of(next);
    EXPECT_EQ(reply.payload, "null");
  }
  EXPECT_EQ(names_in(folder_.path()), std::set<std::string>{"Sunday quiz.pdf"});
}

}  // namespace
}  // namespace koravent::exports::testing
