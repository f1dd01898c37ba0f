/*
 * Compresses each added asset with Brotli, appends it to one blob and records where it lies. Once
 * everything is added, table() builds the views and the table over the fixture's own storage, so
 * the fixture must outlive the table's use.
 */
#pragma once

#include <brotli/encode.h>

#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table.h"

namespace koravent::testing {

// A small embedded table built in memory, laid out as the generator lays out the real one.
class AssetFixture {
 public:
  void add(std::string path, std::string_view content) {
    std::string compressed(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
    // Holds the buffer's capacity going in and the compressed length coming out, which the resize
    // below relies on.
    size_t size = compressed.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          content.size(), reinterpret_cast<const uint8_t*>(content.data()), &size,
                          reinterpret_cast<uint8_t*>(compressed.data()));
    compressed.resize(size);
    paths_.push_back(std::move(path));
    // Taken before the append, so the old blob size is this asset's start: pieces of 40 and 25
    // bytes give {0, 40} and {40, 25}.
    offsets_.push_back({blob_.size(), compressed.size()});
    blob_ += compressed;
  }

  void add_global_hash(std::string hash) { global_.push_back(std::move(hash)); }
  // Holds one page only; a second call replaces the first.
  void set_page_hashes(std::string page, std::vector<std::string> hashes) {
    page_ = std::move(page);
    page_hashes_ = std::move(hashes);
  }

  // Rebuilds everything on each call, because later adds can reallocate the blob and strings that
  // earlier views point into.
  const config::AssetTable& table() {
    assets_.clear();
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      assets_.push_back({paths_[i], offsets_[i].first, offsets_[i].second});
    }
    global_views_.assign(global_.begin(), global_.end());
    page_views_.assign(page_hashes_.begin(), page_hashes_.end());
    pages_.clear();
    if (!page_.empty()) pages_.push_back({page_, page_views_});
    table_ = config::AssetTable{assets_, global_views_, pages_,
                                {reinterpret_cast<const unsigned char*>(blob_.data()), blob_.size()}};
    return table_;
  }

 private:
  std::vector<std::string> paths_;
  std::vector<std::pair<std::size_t, std::size_t>> offsets_;
  std::string blob_;
  std::vector<std::string> global_;
  std::string page_;
  std::vector<std::string> page_hashes_;

  std::vector<config::EmbeddedAsset> assets_;
  std::vector<std::string_view> global_views_;
  std::vector<std::string_view> page_views_;
  std::vector<config::PageScriptHashes> pages_;
  config::AssetTable table_;
};

}  // namespace koravent::testing
