/*
 * Accepts a PDF by its size and its first and last five bytes alone, so even a newline after the
 * end marker is refused.
 */
#include "exports/pdf_check.h"

#include <string_view>

namespace koravent::exports {

bool check_pdf_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 5 || bytes.size() > kPdfLimit) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.starts_with("%PDF-") && text.ends_with("%%EOF");
}

}  // namespace koravent::exports
