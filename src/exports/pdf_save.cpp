/*
 * Carries a PDF from its byte check through the Save As question to the write, without blocking a
 * thread while the window is open. The bytes, the executor and the callback move into one shared
 * WaitingSave, which the dialog's callback holds first and the posted write after it. Each outcome
 * ends in a call of the stored callback, and only a chosen path goes on to the executor.
 */
#include "exports/pdf_save.h"

#include <boost/asio/post.hpp>
#include <memory>

#include "desktop_common/answer_once.h"
#include "exports/chosen_file_write.h"
#include "exports/path_text.h"
#include "exports/pdf_check.h"

namespace koravent::exports {
namespace {

using Kind = shell::SaveAsOutcome::Kind;

// One save between the question and the operator's answer.
struct WaitingSave {
  boost::asio::any_io_executor writer;
  std::vector<std::uint8_t> bytes;
  PdfSaved saved;
};

// An empty path counts as a failed save. The returned text is meant for the page: path_text
// replaces invalid UTF-8 bytes, so it can differ from the name on disk and should not be used to
// open the file again.
Result<std::optional<std::string>> write_where_chosen(const std::filesystem::path& path,
                                                      const std::vector<std::uint8_t>& bytes) {
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (path.empty() || !write_chosen_file(path, content)) {
    return fail("Koravent could not save the PDF report.");
  }
  return std::optional<std::string>(path_text(path));
}

// Cancel, no answer and a place that is not local are answered directly on the calling thread;
// Chosen leaves the switch and goes on to the write.
void carry_on(const std::shared_ptr<WaitingSave>& save, shell::SaveAsOutcome outcome) {
  switch (outcome.kind) {
    case Kind::Cancelled:
      return save->saved(std::optional<std::string>());
    case Kind::NoAnswer:
      return save->saved(fail("Koravent could not open the Save As window."));
    case Kind::NotLocal:
      return save->saved(fail("Koravent can only save reports to this device."));
    case Kind::Chosen:
      break;
  }
  // The answer arrives on the thread that runs the window; the write belongs to the runtime.
  boost::asio::post(save->writer, [save, path = std::move(outcome.path)] {
    // The captured pointer keeps the bytes and the callback alive until the write has finished,
    // even after the dialog has let go of its own copy.
    save->saved(write_where_chosen(path, save->bytes));
  });
}

}  // namespace

// PdfReport holds only views, so its texts must outlive it; string literals last for the whole
// program.
PdfReport service_report_pdf(bool single_service) {
  return {single_service ? "Koravent-service-report.pdf" : "Koravent-service-summary.pdf",
          "The PDF service report is not valid."};
}

PdfReport quiz_report_pdf() {
  return {"Koravent-quiz-report.pdf", "The PDF quiz report is not valid."};
}

shell::SaveAsRequest pdf_save_as_request(const PdfReport& report, std::string parent_label) {
  shell::SaveAsRequest request;
  request.suggested_name = std::string(report.suggested_name);
  request.filter_name = "PDF report";
  // The filter matches the extension whatever its case.
  request.patterns = {"*.pdf", "*.PDF"};
  request.parent_label = std::move(parent_label);
  return request;
}

void save_pdf_report(shell::SaveAsDialog& dialog, boost::asio::any_io_executor writer,
                     std::string parent_label, const PdfReport& report,
                     std::vector<std::uint8_t> bytes, PdfSaved saved) {
  // Refused bytes are answered before the dialog is asked, so the operator never picks a place for
  // a file that cannot be saved.
  if (!check_pdf_bytes(bytes)) return saved(fail(std::string(report.refusal)));

  auto save = std::make_shared<WaitingSave>(
      WaitingSave{std::move(writer), std::move(bytes), std::move(saved)});
  // A dialog that drops the callback without calling it gave no answer.
  dialog.ask(pdf_save_as_request(report, std::move(parent_label)),
             answer_once<shell::SaveAsOutcome>(
                 [save](shell::SaveAsOutcome outcome) { carry_on(save, std::move(outcome)); },
                 shell::SaveAsOutcome{Kind::NoAnswer, {}}));
}

}  // namespace koravent::exports
