#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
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

// The answer of one save: the saved path as UTF-8, none when the operator cancelled, or one
// fixed sentence.
using PdfSaved = std::function<void(Result<std::optional<std::string>>)>;

// Checks the bytes and asks where they go; once the operator has answered, writes them there on
// `writer` (the runtime). Holds no thread while the window is open: the dialog's answer carries
// the save on. `saved` is called exactly once: at once for refused bytes, from the dialog's
// thread for a cancel or a window that gave no answer, from `writer` after a write.
void save_pdf_report(shell::SaveAsDialog& dialog, boost::asio::any_io_executor writer,
                     std::string parent_label, const PdfReport& report,
                     std::vector<std::uint8_t> bytes, PdfSaved saved);

}  // namespace koravent::exports
