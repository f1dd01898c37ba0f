/*
 * Follows a call through Dispatcher: the name is matched, the arguments are read, the body runs
 * and one Reply comes back through the callback. Sync commands answer inside dispatch, while Task
 * commands are queued on the executor and answer only once the test runs tasks_. Bodies that throw
 * go to the panic hook and are answered with a fixed sentence. The fixture holds the queue and the
 * counters, so each test decides when tasks run and can see how often a body, a panic or a reply
 * occurred.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <stdexcept>


namespace koravent::commands {
namespace {

// Counts replies as well as keeping the last one, so a missing or a repeated answer shows up.
struct Recorded {
  int calls = 0;
  Reply reply;
};

class DispatcherTest : public ::testing::Test {
 protected:
  // Each test supplies its own small table. The panic hook only counts, and the sentence beside it
  // is the payload a caller gets when a body throws.
  Dispatcher make(std::vector<CommandSpec> table) {
    return Dispatcher(std::move(table), tasks_.get_executor(),
                      PanicPolicy{[this](std::exception_ptr) { ++panics_; },
                                  "Koravent encountered a native application error."});
  }

  // The callback holds a reference, so the Recorded must outlive any answer that may still arrive.
  ReplyFn record(Recorded& into) {
    return [&into](Reply reply) {
      ++into.calls;
      into.reply = std::move(reply);
    };
  }

  // Nothing runs here until a test calls run(), which makes the moment a task executes predictable
  // on a single thread.
  boost::asio::io_context tasks_;
  int panics_ = 0;
  int body_runs_ = 0;
};

TEST_F(DispatcherTest, MatchesNamesExactly) {
  auto dispatcher = make({{"save_quiz_report", {{"content", ArgumentKind::String}}, Injected::None,
                           CommandMode::Sync, [this](const Injection&, const CallArguments& a) {
                             ++body_runs_;
                             return CommandResult(boost::json::value(a.string("content")));
                           }}});
  Recorded recorded;
  // An unknown name gives false and no reply at all. Case and a trailing space both count as
  // differences.
  EXPECT_FALSE(dispatcher.dispatch("Save_Quiz_Report", R"({"content":"x"})", {}, record(recorded)));
  EXPECT_FALSE(dispatcher.dispatch("save_quiz_report ", R"({"content":"x"})", {}, record(recorded)));
  EXPECT_EQ(recorded.calls, 0);

  EXPECT_TRUE(dispatcher.dispatch("save_quiz_report", R"({"content":"x"})", {}, record(recorded)));
  EXPECT_EQ(recorded.calls, 1);
  EXPECT_TRUE(recorded.reply.ok);
  // A success payload is serialised JSON, so the string x arrives with its quotes.
  EXPECT_EQ(recorded.reply.payload, R"("x")");
}

TEST_F(DispatcherTest, RefusesBadArgumentsWithoutRunningTheBody) {
  auto dispatcher = make({{"save_activity_log", {{"content", ArgumentKind::String}},
                           Injected::App, CommandMode::Sync,
                           [this](const Injection&, const CallArguments&) {
                             ++body_runs_;
                             return CommandResult(boost::json::value(nullptr));
                           }}});
  for (const char* arguments : {"{}", R"({"content":null})", "[]", "not json", ""}) {
    Recorded recorded;
    // dispatch still returns true here: the command exists, so the refusal comes as a reply and
    // not as an unknown name.
    ASSERT_TRUE(dispatcher.dispatch("save_activity_log", arguments, {}, record(recorded)));
    EXPECT_EQ(recorded.calls, 1);
    EXPECT_FALSE(recorded.reply.ok) << arguments;
    EXPECT_FALSE(recorded.reply.payload.empty());
  }
  EXPECT_EQ(body_runs_, 0);
}

TEST_F(DispatcherTest, FailureTextsAreTheRejectionItself) {
  auto dispatcher = make({{"delete_pending_crash_report", {}, Injected::None, CommandMode::Sync,
                           [](const Injection&, const CallArguments&) -> CommandResult {
                             return fail("Koravent could not delete the diagnostic report.");
                           }}});
  Recorded recorded;
  dispatcher.dispatch("delete_pending_crash_report", "{}", {}, record(recorded));
  EXPECT_FALSE(recorded.reply.ok);
  // Unlike a success, a failure payload is the plain text, without JSON quotes.
  EXPECT_EQ(recorded.reply.payload, "Koravent could not delete the diagnostic report.");
}

TEST_F(DispatcherTest, TaskCommandsAnswerFromTheRuntime) {
  auto dispatcher = make({{"propresenter_request",
                           {{"host", ArgumentKind::String},
                            {"port", ArgumentKind::Port},
                            {"path", ArgumentKind::String}},
                           Injected::None, CommandMode::Task,
                           [](const Injection&, const CallArguments& a) {
                             return CommandResult(boost::json::object{
                                 {"status", a.port("port")}, {"body", a.string("path")}});
                           }}});
  Recorded good, bad;
  ASSERT_TRUE(dispatcher.dispatch("propresenter_request",
                                  R"({"host":"127.0.0.1","port":1025,"path":"/v1/macros"})", {},
                                  record(good)));
  // Port 70000 is above 65535 and is refused, yet even this refusal waits for the runtime, as the
  // zero count below shows.
  ASSERT_TRUE(dispatcher.dispatch("propresenter_request", R"({"host":"h","port":70000,"path":"/"})",
                                  {}, record(bad)));
  EXPECT_EQ(good.calls + bad.calls, 0) << "nothing answers before the runtime runs the tasks";

  tasks_.run();
  EXPECT_EQ(good.calls, 1);
  EXPECT_TRUE(good.reply.ok);
  EXPECT_EQ(good.reply.payload, R"({"status":1025,"body":"/v1/macros"})");
  EXPECT_EQ(bad.calls, 1);
  EXPECT_FALSE(bad.reply.ok);
}

TEST_F(DispatcherTest, ThrowingBodyIsReportedAndRefusedWithTheFixedSentence) {
  auto dispatcher = make({{"quit_app", {}, Injected::None, CommandMode::Sync,
                           [](const Injection&, const CallArguments&) -> CommandResult {
                             throw std::runtime_error("boom");
                           }},
                          {"app_run_id", {}, Injected::None, CommandMode::Sync,
                           [](const Injection&, const CallArguments&) -> CommandResult {
                             // Throws something not derived from std::exception. The dispatcher
                             // must catch any type, and the hook takes an exception_ptr so that it
                             // can carry any type.
                             throw 42;
                           }}});
  for (const char* name : {"quit_app", "app_run_id"}) {
    Recorded recorded;
    dispatcher.dispatch(name, "{}", {}, record(recorded));
    EXPECT_FALSE(recorded.reply.ok);
    EXPECT_EQ(recorded.reply.payload, "Koravent encountered a native application error.");
  }
  EXPECT_EQ(panics_, 2);
}

// A waiting body keeps the answer and gives it later, from outside the runtime's task.
TEST_F(DispatcherTest, WaitingBodiesReplyOnceWhenTheyAnswer) {
  // Holds the answer callback after the body has returned, standing in for work that finishes
  // later.
  CommandAnswer kept;
  const auto waiting = [&kept](const Injection&, CallArguments arguments,
                               boost::asio::any_io_executor, CommandAnswer answer) {
    if (arguments.boolean("throwAfterAnswering")) {
      // Answers and then throws. The caller keeps the first answer, and the exception is still
      // counted as a panic.
      answer(fail("answered first"));
      throw std::runtime_error("boom");
    }
    if (arguments.boolean("throwFirst")) throw std::runtime_error("boom");
    kept = std::move(answer);
  };
  auto dispatcher = make(
      {{"save_quiz_report_pdf",
        {{"throwFirst", ArgumentKind::Boolean}, {"throwAfterAnswering", ArgumentKind::Boolean}},
        Injected::None,
        CommandMode::Task,
        waiting}});

  Recorded later;
  dispatcher.dispatch("save_quiz_report_pdf", R"({"throwFirst":false,"throwAfterAnswering":false})",
                      {}, record(later));
  tasks_.run();
  // run() leaves the io_context stopped once its work is done; without restart() the next run()
  // would return at once and execute nothing.
  tasks_.restart();
  EXPECT_EQ(later.calls, 0) << "the task ended without an answer";
  ASSERT_TRUE(kept);
  kept(CommandResult(boost::json::value("/home/op/report.pdf")));
  // The second answer is dropped: the count stays at 1 and the payload is still the path.
  kept(CommandResult(boost::json::value(nullptr)));
  EXPECT_EQ(later.calls, 1);
  EXPECT_TRUE(later.reply.ok);
  EXPECT_EQ(later.reply.payload, R"("/home/op/report.pdf")");

  struct Case {
    const char* arguments;
    std::string payload;  // "" for any refusal
    int panics;
  };
  const std::vector<Case> cases = {
      {R"({"throwFirst":true,"throwAfterAnswering":false})",
       "Koravent encountered a native application error.", 1},
      {R"({"throwFirst":false,"throwAfterAnswering":true})", "answered first", 1},
      // A wrong kind is refused before the body runs (the wording is the reader's).
      {R"({"throwFirst":1,"throwAfterAnswering":false})", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    Recorded recorded;
    // The counter belongs to the fixture and would otherwise carry over from one case to the next.
    panics_ = 0;
    dispatcher.dispatch("save_quiz_report_pdf", c.arguments, {}, record(recorded));
    tasks_.run();
    tasks_.restart();
    EXPECT_EQ(recorded.calls, 1);
    EXPECT_FALSE(recorded.reply.ok);
    // The panic count of 0 in the wrong-kind row shows that the body, which throws when throwFirst
    // is true, wasn't what refused the call.
    if (!c.payload.empty()) EXPECT_EQ(recorded.reply.payload, c.payload);
    EXPECT_EQ(panics_, c.panics);
  }
}

}  // namespace
}  // namespace koravent::commands
