#pragma once

#include <cstdint>
#include <span>

namespace koravent::exports {

inline constexpr std::size_t kPdfLimit = 8'000'000;

// A complete PDF of bounded size: 5 to 8,000,000 bytes, "%PDF-" first and "%%EOF" last with
// nothing after it. Nothing else of the file is looked at.
bool check_pdf_bytes(std::span<const std::uint8_t> bytes);

}  // namespace koravent::exports
