/*
 * Finds the sample quiz in the embedded asset table by its path and returns it decompressed.
 */
#include "exports/sample_quiz.h"

#include "config/asset_server.h"

namespace koravent::exports {

bool is_sample_format(std::string_view format) {
  return format == "csv" || format == "xlsx";
}

std::optional<std::string> sample_quiz_bytes(const config::AssetTable& table,
                                             std::string_view format) {
  if (!is_sample_format(format)) return std::nullopt;
  const auto wanted = format == "csv" ? kSampleCsvAsset : kSampleWorkbookAsset;
  for (const auto& asset : table.assets) {
    if (asset.path != wanted) continue;
    // Checking the offset first keeps the subtraction from wrapping, and no sum can overflow. With
    // a blob of 100 bytes, offset 90 and length 20 fail because 20 > 10.
    if (asset.offset > table.blob.size() || asset.length > table.blob.size() - asset.offset) {
      return std::nullopt;
    }
    return config::brotli_decompress(std::string_view(
        reinterpret_cast<const char*>(table.blob.data()) + asset.offset, asset.length));
  }
  return std::nullopt;
}

}  // namespace koravent::exports
