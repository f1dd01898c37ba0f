/*
 * Drives the export commands through a real Dispatcher, from JSON arguments to the reply payload.
 * Downloads saves run as synchronous commands on a temporary home, while PDF saves run as tasks
 * and ask a dialog that answers at once with a preset outcome. The fixture's call method hides
 * this difference by running the task queue before it returns. Tests then look at the payload, the
 * files and the questions the dialog recorded.
 */
#include "exports/export_commands.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "commands/dispatcher.h"
#include "exports/export_fixture.h"
#include "shell/save_as_dialog.h"

namespace koravent::exports::testing {
namespace {

using namespace koravent::commands;
using Kind = shell::SaveAsOutcome::Kind;

// Answers on the calling thread with what the test set.
class SetDialog final : public shell::SaveAsDialog {
 public:
  // Records the request before answering, so a test can read it once the command has replied. The
  // answer is passed as a copy and stays in force for later questions until the test changes it.
  void ask(shell::SaveAsRequest request, std::function<void(shell::SaveAsOutcome)> done) override {
    asked.push_back(std::move(request));
    done(answer);
  }
  shell::SaveAsOutcome answer;
  std::vector<shell::SaveAsRequest> asked;
};

// Stands in for the application handed to the commands. The dialog is a public member so that
// tests can preset its answer and read its requests.
class FakeApp final : public AppHandle {
 public:
  void request_exit() override {}
  std::string calling_window_label() const override { return "main"; }
  shell::SaveAsDialog& save_as_dialog() override { return dialog; }
  SetDialog dialog;
};

class ExportCommandsTest : public ::testing::Test {
 protected:
  // Registers the commands with their argument names and kinds, which the JSON in the tests has to
  // match. The initialiser reads home_ and tasks_, so both must be declared before dispatcher_.
  ExportCommandsTest()
      : dispatcher_(
            {{"save_activity_log",
              {{"content", ArgumentKind::String}},
              Injected::App,
              CommandMode::Sync,
              save_activity_log_command(home_.env())},
             {"save_bundled_quiz_sample",
              {{"format", ArgumentKind::String}},
              Injected::App,
              CommandMode::Sync,
              save_bundled_quiz_sample_command(home_.env(), config::embedded_asset_table())},
             {"save_service_report_pdf",
              {{"bytes", ArgumentKind::ByteArray}, {"singleService", ArgumentKind::Boolean}},
              Injected::App,
              CommandMode::Task,
              save_service_report_pdf_command()},
             {"save_quiz_report_pdf",
              {{"bytes", ArgumentKind::ByteArray}},
              Injected::App,
              CommandMode::Task,
              save_quiz_report_pdf_command()}},
            tasks_.get_executor(), PanicPolicy{{}, "panic"}) {}

  // Sends one command and returns its reply, checking that it was handled and answered exactly
  // once. The callback refers to local variables, so the reply has to arrive before this method
  // returns.
  Reply call(std::string_view name, std::string arguments) {
    Reply reply;
    int calls = 0;
    const bool handled =
        dispatcher_.dispatch(name, std::move(arguments), Injection{app_, nullptr}, [&](Reply r) {
          ++calls;
          reply = std::move(r);
        });
    EXPECT_TRUE(handled);
    // Runs work queued by task commands. Once out of work the context counts as stopped, and
    // without the restart the next call's run would return at once with its task still waiting.
    tasks_.run();
    tasks_.restart();
    EXPECT_EQ(calls, 1);
    return reply;
  }

  // Members are built in this order, and dispatcher_ comes last because it uses home_ and tasks_.
  TempHome home_;
  std::shared_ptr<FakeApp> app_ = std::make_shared<FakeApp>();
  boost::asio::io_context tasks_;
  Dispatcher dispatcher_;
};

// "%PDF-%%EOF" as the page sends it, a plain array of numbers.
const std::string kPdfArray = "[37,80,68,70,45,37,37,69,79,70]";

TEST_F(ExportCommandsTest, DownloadsSavesAnswerTheirPathAsAJsonText) {
  // In the raw string the backslashes stay as they are and become the JSON escapes for the quotes
  // of the CSV header.
  const std::string header = R"(\"Date and time\",\"Category\",\"Action\",\"Detail\",\"Actor\")";
  auto first = call("save_activity_log", R"({"content":")" + header + R"("})");
  auto second = call("save_activity_log", R"({"content":")" + header + R"("})");
  ASSERT_TRUE(first.ok && second.ok) << first.payload << second.payload;
  const auto folder = home_.downloads.string();
  // A successful payload is JSON, hence the quotes around the path; the error sentence checked
  // further down comes as plain text.
  EXPECT_EQ(first.payload, "\"" + folder + "/Koravent-activity-log.csv\"");
  EXPECT_EQ(second.payload, "\"" + folder + "/Koravent-activity-log (1).csv\"");

  auto sample = call("save_bundled_quiz_sample", R"({"format":"xlsx"})");
  ASSERT_TRUE(sample.ok) << sample.payload;
  EXPECT_EQ(sample.payload, "\"" + folder + "/Koravent-sample-quiz.xlsx\"");

  auto refused = call("save_activity_log", R"({"content":"Date"})");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload, "The activity report is not valid.");

  auto missing = call("save_activity_log", "{}");
  EXPECT_FALSE(missing.ok);
  // Two logs and one workbook: neither the refused content nor the missing argument left a file.
  EXPECT_EQ(names_in(home_.downloads).size(), 3u);
}

TEST_F(ExportCommandsTest, PdfSavesAnswerThePathOrNullAndSuggestByReport) {
  const auto target = home_.root.path() / "chosen.pdf";
  app_->dialog.answer = {Kind::Chosen, target};
  auto saved =
      call("save_service_report_pdf", R"({"bytes":)" + kPdfArray + R"(,"singleService":false})");
  ASSERT_TRUE(saved.ok) << saved.payload;
  EXPECT_EQ(saved.payload, "\"" + target.string() + "\"");
  EXPECT_EQ(read_text(target), "%PDF-%%EOF");

  // Cancelling is a success with the JSON value null, so the page can tell it from a failed save.
  app_->dialog.answer = {Kind::Cancelled, {}};
  auto cancelled = call("save_quiz_report_pdf", R"({"bytes":)" + kPdfArray + "}");
  ASSERT_TRUE(cancelled.ok) << cancelled.payload;
  EXPECT_EQ(cancelled.payload, "null");

  auto single =
      call("save_service_report_pdf", R"({"bytes":)" + kPdfArray + R"(,"singleService":true})");
  EXPECT_EQ(single.payload, "null");

  // One question per PDF call so far, in call order: summary for several services, quiz report,
  // then the single service.
  ASSERT_EQ(app_->dialog.asked.size(), 3u);
  EXPECT_EQ(app_->dialog.asked[0].suggested_name, "Koravent-service-summary.pdf");
  EXPECT_EQ(app_->dialog.asked[1].suggested_name, "Koravent-quiz-report.pdf");
  EXPECT_EQ(app_->dialog.asked[2].suggested_name, "Koravent-service-report.pdf");
  EXPECT_EQ(app_->dialog.asked[0].parent_label, "main");

  // These bytes spell %PDF without the closing %%EOF. The refusal comes before the dialog, so the
  // count of questions stays at 3.
  auto bad = call("save_quiz_report_pdf", R"({"bytes":[37,80,68,70]})");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.payload, "The PDF quiz report is not valid.");
  EXPECT_EQ(app_->dialog.asked.size(), 3u);
}

}  // namespace
}  // namespace koravent::exports::testing
