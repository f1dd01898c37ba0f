// Time of the two largest saves: an 8,000,000-byte backup (check with one JSON parse, then
// write to Downloads) and an 8,000,000-byte PDF from the page's call to the file on disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <fstream>
#include <string>

#include "aims.h"
#include "commands/dispatcher.h"
#include "exports/download_saves.h"
#include "exports/export_commands.h"
#include "exports/pdf_save.h"
#include "shell/save_as_dialog.h"

namespace {

namespace fs = std::filesystem;

fs::path make_temp_folder() {
  std::string pattern = (fs::temp_directory_path() / "koravent-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// A backup of realistic shape: stored JSON texts (escaped quotes inside) padded to the limit.
std::string large_backup(std::size_t size) {
  const std::string head =
      "{\"product\":\"Koravent\",\"schemaVersion\":1,\"appVersion\":\"0.22.10\","
      "\"exportedAt\":\"2024-05-05T10:00:00.000Z\",\"data\":{\"koravent.reports.v1\":\"";
  const std::string tail = "\",\"koravent.theme.v1\":\"dark\"}}";
  const std::string unit = "[{\\\"id\\\":\\\"ls-lx3k9-a1b2c3\\\",\\\"items\\\":[1,2,3]},";
  std::string body;
  while (head.size() + body.size() + unit.size() + tail.size() <= size) body += unit;
  body += std::string(size - head.size() - body.size() - tail.size(), 'x');
  return head + body + tail;
}

void BM_BackupSave8MB(benchmark::State& state) {
  const auto folder = make_temp_folder();
  const auto env = [folder](const std::string& name) -> std::optional<std::string> {
    if (name == "XDG_DOWNLOAD_DIR") return folder.string();
    return std::nullopt;
  };
  const auto backup = large_backup(8'000'000);
  for (auto _ : state) {
    auto saved = koravent::exports::save_koravent_backup(env, backup);
    if (!saved.ok()) state.SkipWithError(saved.error().c_str());
    state.PauseTiming();
    fs::remove(saved.value());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(backup.size()));
  fs::remove_all(folder);
}
BENCHMARK(BM_BackupSave8MB)->Unit(benchmark::kMillisecond);
[[maybe_unused]] const bool kBackupAim =
    koravent::bench::set_aim("BM_BackupSave8MB", {"under 300 ms"});

class ChosenPath final : public koravent::shell::SaveAsDialog {
 public:
  explicit ChosenPath(fs::path path) : path_(std::move(path)) {}
  void ask(koravent::shell::SaveAsRequest,
           std::function<void(koravent::shell::SaveAsOutcome)> done) override {
    done({koravent::shell::SaveAsOutcome::Kind::Chosen, path_});
  }

 private:
  fs::path path_;
};

class BenchApp final : public koravent::commands::AppHandle {
 public:
  explicit BenchApp(fs::path path) : dialog_(std::move(path)) {}
  void request_exit() override {}
  std::string calling_window_label() const override { return "main"; }
  koravent::shell::SaveAsDialog& save_as_dialog() override { return dialog_; }

 private:
  ChosenPath dialog_;
};

// The page's JSON text with the PDF as an array of numbers, as the bridge delivers it.
std::string pdf_call_arguments(std::size_t size) {
  std::string json = "{\"bytes\":[37,80,68,70,45";
  for (std::size_t i = 0; i < size - 10; ++i) json += i % 2 ? ",10" : ",255";
  return json + ",37,37,69,79,70],\"singleService\":true}";
}

// Arguments read by the dispatcher (JSON parse, byte array), check, dialog answer, write.
// Argument 0: a new file; 1: replacing the file that is there (temporary file and rename).
void BM_PdfSave8MBFromPageCall(benchmark::State& state) {
  const bool replace = state.range(0) == 1;
  using namespace koravent::commands;
  const auto folder = make_temp_folder();
  const auto target = folder / "report.pdf";
  boost::asio::io_context tasks;
  Dispatcher dispatcher(
      {{"save_service_report_pdf",
        {{"bytes", ArgumentKind::ByteArray}, {"singleService", ArgumentKind::Boolean}},
        Injected::App,
        CommandMode::Task,
        koravent::exports::save_service_report_pdf_command()}},
      tasks.get_executor(), PanicPolicy{{}, "panic"});
  const auto arguments = pdf_call_arguments(8'000'000);
  const Injection injection{std::make_shared<BenchApp>(target), nullptr};
  if (replace) std::ofstream(target) << "%PDF-old%%EOF";
  for (auto _ : state) {
    bool ok = false;
    dispatcher.dispatch("save_service_report_pdf", arguments, injection,
                        [&ok](Reply reply) { ok = reply.ok; });
    tasks.run();
    tasks.restart();
    if (!ok) state.SkipWithError("the PDF was not saved");
    if (!replace) {
      state.PauseTiming();
      fs::remove(target);
      state.ResumeTiming();
    }
  }
  state.counters["json_bytes"] = static_cast<double>(arguments.size());
  fs::remove_all(folder);
}
BENCHMARK(BM_PdfSave8MBFromPageCall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
[[maybe_unused]] const bool kPdfSaveAim =
    koravent::bench::set_aim("BM_PdfSave8MBFromPageCall", {"under 1 s"});

}  // namespace

namespace {

// The body's own part: byte check, dialog answer, write of a new file.
void BM_PdfCheckAndWrite8MB(benchmark::State& state) {
  const auto folder = make_temp_folder();
  const auto target = folder / "report.pdf";
  ChosenPath dialog(target);
  std::vector<std::uint8_t> pdf(8'000'000, 'x');
  const std::string_view head = "%PDF-", tail = "%%EOF";
  std::copy(head.begin(), head.end(), pdf.begin());
  std::copy(tail.begin(), tail.end(), pdf.end() - 5);
  boost::asio::io_context writer;
  for (auto _ : state) {
    state.PauseTiming();
    auto bytes = pdf;  // the save owns its bytes; making the copy is not its work
    state.ResumeTiming();
    std::string error = "no answer";
    koravent::exports::save_pdf_report(
        dialog, writer.get_executor(), "main", koravent::exports::quiz_report_pdf(),
        std::move(bytes), [&error](koravent::Result<std::optional<std::string>> saved) {
          error = saved.ok() ? "" : saved.error();
        });
    writer.run();
    writer.restart();
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pdf.size()));
  fs::remove_all(folder);
}
BENCHMARK(BM_PdfCheckAndWrite8MB)->Unit(benchmark::kMillisecond);
[[maybe_unused]] const bool kPdfBodyAim = koravent::bench::set_aim(
    "BM_PdfCheckAndWrite8MB", {"under 1 s from page call to file, of which this is a part"});

}  // namespace
