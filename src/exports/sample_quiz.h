#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/asset_table.h"

namespace koravent::exports {

// Where the sample quiz lies among the embedded web files: the web interface offers the same
// files in a browser, so there is one copy of each.
inline constexpr std::string_view kSampleCsvAsset = "/koravent-sample-quiz.csv";
inline constexpr std::string_view kSampleWorkbookAsset = "/koravent-sample-quiz.xlsx";

// True for exactly "csv" and "xlsx".
bool is_sample_format(std::string_view format);

// The sample's bytes for a recognised format; none when the table lacks it or it will not
// decode.
std::optional<std::string> sample_quiz_bytes(const config::AssetTable& table,
                                             std::string_view format);

}  // namespace koravent::exports
