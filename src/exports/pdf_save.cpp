#include "exports/pdf_save.h"

#include <future>
#include <memory>

#include "exports/chosen_file_write.h"
#include "exports/path_text.h"
#include "exports/pdf_check.h"

namespace koravent::exports {
namespace {

using Kind = shell::SaveAsOutcome::Kind;

// The operator's answer. A dialog that drops its callback without calling it breaks the
// promise, which counts as no answer, so the wait always ends.
shell::SaveAsOutcome ask_and_wait(shell::SaveAsDialog& dialog, shell::SaveAsRequest request) {
  auto answer = std::make_shared<std::promise<shell::SaveAsOutcome>>();
  auto outcome = answer->get_future();
  dialog.ask(std::move(request), [answer](shell::SaveAsOutcome given) {
    try {
      answer->set_value(std::move(given));
    } catch (const std::future_error&) {
      // A second answer changes nothing.
    }
  });
  answer.reset();
  try {
    return outcome.get();
  } catch (const std::future_error&) {
    return shell::SaveAsOutcome{Kind::NoAnswer, {}};
  }
}

}  // namespace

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

Result<std::optional<std::string>> save_pdf_report(shell::SaveAsDialog& dialog,
                                                   std::string parent_label,
                                                   const PdfReport& report,
                                                   std::span<const std::uint8_t> bytes) {
  if (!check_pdf_bytes(bytes)) return fail(std::string(report.refusal));

  auto outcome = ask_and_wait(dialog, pdf_save_as_request(report, std::move(parent_label)));
  switch (outcome.kind) {
    case Kind::Cancelled:
      return std::optional<std::string>();
    case Kind::NoAnswer:
      return fail("Koravent could not open the Save As window.");
    case Kind::NotLocal:
      return fail("Koravent can only save reports to this device.");
    case Kind::Chosen:
      break;
  }
  if (outcome.path.empty() ||
      !write_chosen_file(outcome.path, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                        bytes.size()))) {
    return fail("Koravent could not save the PDF report.");
  }
  return std::optional<std::string>(path_text(outcome.path));
}

}  // namespace koravent::exports
