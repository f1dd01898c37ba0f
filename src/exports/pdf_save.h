#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "shell/save_as_dialog.h"

namespace koravent::exports {

// The two PDF reports, with their suggested names and the refusal of their byte check.
struct PdfReport {
  std::string_view suggested_name;
  std::string_view refusal;
};

PdfReport service_report_pdf(bool single_service);
PdfReport quiz_report_pdf();

// The Save As request of a PDF report: one "PDF report" filter, the suggested name, no title,
// the calling window as parent.
shell::SaveAsRequest pdf_save_as_request(const PdfReport& report, std::string parent_label);

// Checks the bytes, asks where they go and writes them there. Answers the saved path as UTF-8,
// none when the operator cancelled, or one fixed sentence. Waits for the operator, so it runs
// on a runtime thread, never on the thread that runs the dialog.
Result<std::optional<std::string>> save_pdf_report(shell::SaveAsDialog& dialog,
                                                   std::string parent_label,
                                                   const PdfReport& report,
                                                   std::span<const std::uint8_t> bytes);

}  // namespace koravent::exports
