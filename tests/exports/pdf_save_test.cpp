/*
 * Checks saving a PDF report through a Save As window, from the byte check to the finished file.
 * save_pdf_report takes the dialog, an executor for the write, the calling window's label, the
 * report kind and the bytes; its callback gets a path, an empty optional for cancel, or an error
 * text. Scripted dialogs supply the operator's answer, and save_through turns the callback into a
 * value the test can compare. The later tests limit file size or folder access to see what a
 * failed or in-place write leaves on disk.
 */
#include "exports/pdf_save.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <future>
#include <thread>

#include "desktop_common/runtime.h"
#include "exports/export_fixture.h"
#include "exports/pdf_check.h"

namespace koravent::exports::testing {
namespace {

namespace fs = std::filesystem;
using Kind = shell::SaveAsOutcome::Kind;

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// The two marks take 5 bytes each, hence the 10: a size of 5,000 gets 4,990 filler bytes. A size
// below 10 would wrap the unsigned subtraction, so callers must ask for at least 10.
std::vector<std::uint8_t> pdf_of_size(std::size_t size) {
  std::string text = "%PDF-";
  text += std::string(size - 10, 'x');
  return bytes_of(text + "%%EOF");
}

// Answers every request as scripted, from another thread as the real window does; remembers
// what it was asked.
class ScriptedDialog final : public shell::SaveAsDialog {
 public:
  explicit ScriptedDialog(std::function<void(std::function<void(shell::SaveAsOutcome)>)> script)
      : script_(std::move(script)) {}
  void ask(shell::SaveAsRequest request, std::function<void(shell::SaveAsOutcome)> done) override {
    // Recorded before the answering thread starts, so the entry is complete by the time the save
    // answers and the test reads it.
    requests.push_back(request);
    // The thread has its own script and callback and does not touch the dialog, so once detached
    // it may outlive it.
    std::thread([script = script_, done = std::move(done)]() mutable {
      script(std::move(done));
    }).detach();
  }
  std::vector<shell::SaveAsRequest> requests;

 private:
  std::function<void(std::function<void(shell::SaveAsOutcome)>)> script_;
};

ScriptedDialog answering(shell::SaveAsOutcome outcome) {
  return ScriptedDialog([outcome](auto done) { done(outcome); });
}

using Saved = Result<std::optional<std::string>>;

// Runs one save to its answer, writing on a runtime of its own. A save that never answers
// fails the test after a generous wait instead of hanging it.
Saved save_through(shell::SaveAsDialog& dialog, std::string parent_label, const PdfReport& report,
                   std::vector<std::uint8_t> bytes) {
  Runtime writer(1, {});
  // Shared with the callback, so an answer that comes after the wait has given up still finds a
  // live promise.
  auto answer = std::make_shared<std::promise<Saved>>();
  auto answered = answer->get_future();
  save_pdf_report(dialog, writer.executor(), std::move(parent_label), report, std::move(bytes),
                  [answer](Saved saved) { answer->set_value(std::move(saved)); });
  if (answered.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    return fail("the save never answered");
  }
  return answered.get();
}

TEST(PdfCheck, CompleteFileOfBoundedSize) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool accepted;
  };
  // The file must start with %PDF- and end in %%EOF exactly, so 10 bytes is the least that passes
  // and one trailing line feed is refused. The upper limit of 8,000,000 is inclusive.
  const std::vector<Case> cases = {
      {"smallest whole file", bytes_of("%PDF-%%EOF"), true},
      {"five bytes cannot hold both marks", bytes_of("%PDF-"), false},
      {"empty", {}, false},
      {"line feed after %%EOF", bytes_of("%PDF-1.7\n%%EOF\n"), false},
      {"no dash", bytes_of("%PDF1.7\n%%EOF"), false},
      {"exactly 8,000,000 bytes", pdf_of_size(8'000'000), true},
      {"8,000,001 bytes", pdf_of_size(8'000'001), false},
  };
  for (const auto& c : cases) EXPECT_EQ(check_pdf_bytes(c.bytes), c.accepted) << c.name;
}

TEST(PdfSave, AsksWithTheFilterTheSuggestedNameAndTheCallingWindow) {
  struct Case {
    PdfReport report;
    std::string suggested;
  };
  for (const auto& c : {Case{service_report_pdf(true), "Koravent-service-report.pdf"},
                        Case{service_report_pdf(false), "Koravent-service-summary.pdf"},
                        Case{quiz_report_pdf(), "Koravent-quiz-report.pdf"}}) {
    auto dialog = answering({Kind::Cancelled, {}});
    auto saved = save_through(dialog, "koravent-output-stage", c.report, bytes_of("%PDF-%%EOF"));
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_FALSE(saved.value().has_value()) << "cancel answers null";
    ASSERT_EQ(dialog.requests.size(), 1u);
    const auto& request = dialog.requests.front();
    EXPECT_EQ(request.suggested_name, c.suggested);
    EXPECT_EQ(request.filter_name, "PDF report");
    EXPECT_EQ(request.patterns, (std::vector<std::string>{"*.pdf", "*.PDF"}));
    EXPECT_EQ(request.title, "");
    EXPECT_EQ(request.parent_label, "koravent-output-stage");
  }
}

TEST(PdfSave, RefusedBytesOpenNoWindow) {
  auto dialog = answering({Kind::Cancelled, {}});
  auto service = save_through(dialog, "main", service_report_pdf(true), bytes_of("%PDF-\n%%EOF\n"));
  auto quiz = save_through(dialog, "main", quiz_report_pdf(), {});
  ASSERT_FALSE(service.ok());
  ASSERT_FALSE(quiz.ok());
  EXPECT_EQ(service.error(), "The PDF service report is not valid.");
  EXPECT_EQ(quiz.error(), "The PDF quiz report is not valid.");
  EXPECT_TRUE(dialog.requests.empty());
}

TEST(PdfSave, EachAnswerOfTheWindow) {
  TempFolder folder;
  const auto chosen = folder.path() / "Report for Sunday.pdf";
  const auto pdf = bytes_of("%PDF-1.7 body %%EOF");
  struct Case {
    const char* name;
    ScriptedDialog dialog;
    std::string error;  // "" for a saved file
  };
  std::vector<Case> cases;
  cases.push_back({"a path", answering({Kind::Chosen, chosen}), ""});
  cases.push_back({"a location that is not a path on this computer",
                   answering({Kind::NotLocal, {}}),
                   "Koravent can only save reports to this device."});
  cases.push_back({"no answer", answering({Kind::NoAnswer, {}}),
                   "Koravent could not open the Save As window."});
  // Destroying the callback without calling it must still bring an answer, the same one as
  // NoAnswer; otherwise the save would stay open for ever.
  cases.push_back({"the window drops its answer channel",
                   ScriptedDialog([](auto done) { auto dropped = std::move(done); }),
                   "Koravent could not open the Save As window."});
  cases.push_back({"a folder that cannot take the file",
                   answering({Kind::Chosen, folder.path() / "missing" / "x.pdf"}),
                   "Koravent could not save the PDF report."});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto saved = save_through(c.dialog, "main", quiz_report_pdf(), pdf);
    if (c.error.empty()) {
      ASSERT_TRUE(saved.ok()) << saved.error();
      EXPECT_EQ(saved.value(), chosen.string());
      EXPECT_EQ(read_text(chosen), std::string(pdf.begin(), pdf.end()));
    } else {
      ASSERT_FALSE(saved.ok());
      EXPECT_EQ(saved.error(), c.error);
    }
  }
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"Report for Sunday.pdf"});
}

TEST(PdfSave, ChoosingAnExistingFileReplacesItAndKeepsItsAccess) {
  TempFolder folder;
  const auto chosen = folder.path() / "report.pdf";
  write_text(chosen, "an older, longer report that must not leave a tail behind");
  ::chmod(chosen.c_str(), 0640);
  auto dialog = answering({Kind::Chosen, chosen});
  auto saved = save_through(dialog, "main", service_report_pdf(false), bytes_of("%PDF-new%%EOF"));
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_text(chosen), "%PDF-new%%EOF");
  struct stat info {};
  ASSERT_EQ(::stat(chosen.c_str(), &info), 0);
  // The mask keeps the permission, set-id and sticky bits and drops the file type, so the
  // comparison is with the whole mode set above.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"report.pdf"});
}

TEST(PdfSave, AFailedReplaceKeepsTheOldFileWhole) {
  TempFolder folder;
  const auto chosen = folder.path() / "report.pdf";
  write_text(chosen, "%PDF-old%%EOF");
  auto dialog = answering({Kind::Chosen, chosen});
  // Declared outside the limited scope so the result can be checked after the limit is lifted; the
  // starting error is overwritten by the save.
  Result<std::optional<std::string>> saved = fail("not run");
  {
    // The limit holds for the whole process and so reaches the writer's thread: of 5,000 bytes, no
    // more than 100 can go into a file.
    FileSizeLimit limit(100);
    saved = save_through(dialog, "main", quiz_report_pdf(), pdf_of_size(5000));
  }
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Koravent could not save the PDF report.");
  EXPECT_EQ(read_text(chosen), "%PDF-old%%EOF");
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"report.pdf"}) << "no temporary left";
}

// Root may write into any folder. For the life of this object the calling thread reaches files
// as an ordinary user would, so a folder's permissions hold for it as they do for the operator.
class OrdinaryFileAccess {
 public:
  // Changing ids needs root, and an ordinary user already meets the folder's permissions, so
  // without root both constructor and destructor do nothing.
  OrdinaryFileAccess() : root_(::geteuid() == 0) {
    if (!root_) return;
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
  }
  ~OrdinaryFileAccess() {
    if (!root_) return;
    ::setfsuid(0);
    ::setfsgid(0);
  }
  OrdinaryFileAccess(const OrdinaryFileAccess&) = delete;
  OrdinaryFileAccess& operator=(const OrdinaryFileAccess&) = delete;

 private:
  static constexpr unsigned kNobody = 65534;
  bool root_;
};

// Answers at once on the calling thread.
class AnswerAtOnce final : public shell::SaveAsDialog {
 public:
  explicit AnswerAtOnce(shell::SaveAsOutcome outcome) : outcome_(std::move(outcome)) {}
  // No second thread takes part, so whatever the save does next starts on the thread whose file
  // access has been changed.
  void ask(shell::SaveAsRequest, std::function<void(shell::SaveAsOutcome)> done) override {
    done(outcome_);
  }

 private:
  shell::SaveAsOutcome outcome_;
};

TEST(PdfSave, AFolderThatTakesNoNewFileStillLetsItsWritableFileBeReplacedInPlace) {
  TempFolder root;
  const auto locked = root.path() / "locked";
  fs::create_directory(locked);
  const auto existing = locked / "report.pdf";
  // The folder's mode 0555 forbids adding or renaming entries, while the file's 0666 lets any user
  // write its content. The root gets 0755 so that the ordinary user can reach the folder at all.
  write_text(existing, "an older, longer report that must not leave a tail behind");
  ::chmod(existing.c_str(), 0666);
  ::chmod(locked.c_str(), 0555);
  ::chmod(root.path().c_str(), 0755);

  struct Case {
    const char* name;
    fs::path chosen;
    std::string error;  // "" for a saved file
  };
  const std::vector<Case> cases = {
      {"the existing, writable file", existing, ""},
      {"a new name in that folder", locked / "new.pdf", "Koravent could not save the PDF report."},
  };
  const auto pdf = bytes_of("%PDF-in place%%EOF");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerAtOnce dialog({Kind::Chosen, c.chosen});
    // With no thread of its own, the context holds the posted write until run() is called here.
    // That matters because the changed file access belongs to this thread alone; another thread
    // would still write as root.
    boost::asio::io_context writer;
    std::optional<Saved> saved;
    {
      // The write runs on this thread, inside the scope.
      OrdinaryFileAccess ordinary;
      save_pdf_report(dialog, writer.get_executor(), "main", quiz_report_pdf(), pdf,
                      [&saved](Saved answer) { saved = std::move(answer); });
      writer.run();
    }
    ASSERT_TRUE(saved.has_value());
    if (c.error.empty()) {
      ASSERT_TRUE(saved->ok()) << saved->error();
      EXPECT_EQ(saved->value(), c.chosen.string());
    } else {
      ASSERT_FALSE(saved->ok());
      EXPECT_EQ(saved->error(), c.error);
    }
  }
  // The new text has 18 bytes and the old one more, so an overwrite that did not cut the file
  // short would show here.
  EXPECT_EQ(read_text(existing), "%PDF-in place%%EOF");
  // The refused new name leaves no partial or temporary file. The write bit is given back
  // afterwards, as an ordinary user cannot remove entries from a folder without it.
  EXPECT_EQ(names_in(locked), std::set<std::string>{"report.pdf"});
  ::chmod(locked.c_str(), 0755);
}

TEST(PdfSave, AFailedNewFileIsRemoved) {
  TempFolder folder;
  auto dialog = answering({Kind::Chosen, folder.path() / "new.pdf"});
  // Stays in force to the end of the test; the checks below only read the folder.
  FileSizeLimit limit(100);
  auto saved = save_through(dialog, "main", quiz_report_pdf(), pdf_of_size(5000));
  ASSERT_FALSE(saved.ok());
  EXPECT_TRUE(names_in(folder.path()).empty());
}

}  // namespace
}  // namespace koravent::exports::testing
