#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace koravent::config {

// One file of the built web interface: its path (beginning with "/") and where its Brotli
// stream lies in the embedded blob.
struct EmbeddedAsset {
  std::string_view path;
  std::size_t offset;
  std::size_t length;
};

// The hashes ("'sha256-<base64>'") of the inline scripts of one document.
struct PageScriptHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

struct AssetTable {
  std::span<const EmbeddedAsset> assets;
  // One hash per script file (".js" and ".mjs") of the table.
  std::span<const std::string_view> global_script_hashes;
  std::span<const PageScriptHashes> page_script_hashes;
  std::span<const unsigned char> blob;
};

// The table generated from the web build (scripts/embed-assets.mjs).
const AssetTable& embedded_asset_table();

}  // namespace koravent::config
