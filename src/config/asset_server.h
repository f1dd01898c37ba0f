#pragma once

#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/asset_table.h"

namespace koravent::config {

// One answered asset: uncompressed bytes, media type and, for documents, the policy header.
struct ServedAsset {
  std::string path;
  std::string bytes;
  std::string media_type;
  std::optional<std::string> content_security_policy;
};

// Answers page requests from the embedded table. Client-side routes ("/display", "/settings")
// fall back to the root document so that any window can open any route.
class AssetServer {
 public:
  explicit AssetServer(const AssetTable& table);

  // The asset for a request path (percent-encoded, as it appears in the address), or none.
  std::optional<ServedAsset> serve(std::string_view request_path) const;

  // The table entry a request path resolves to, after the fallbacks; none when nothing fits.
  const EmbeddedAsset* resolve(std::string_view request_path) const;

  // Decodes the entry document and the scripts and styles it names on a helper thread and keeps
  // them: the first window asks for exactly these, and its web process takes longer to start
  // than the decoding. Call once, before any window asks.
  void keep_first_screen();

  std::size_t size() const { return by_path_.size(); }
  const AssetTable& table() const { return table_; }

 private:
  const EmbeddedAsset* find(std::string_view path) const;

  std::optional<ServedAsset> decode(const EmbeddedAsset& asset) const;
  void start_keeping();

  const AssetTable& table_;
  std::unordered_map<std::string_view, const EmbeddedAsset*> by_path_;
  // Table path -> decoded asset, once keep_first_screen() was called.
  std::shared_future<std::map<std::string_view, ServedAsset>> kept_;
};

// The media type of a file, from its extension and, failing that, its first bytes.
std::string media_type_for(std::string_view path, std::string_view bytes);

// The scripts and styles a document names by root-relative address ("/assets/index-1.js").
std::vector<std::string> first_screen_paths(std::string_view document);

// Decompresses one Brotli stream; none when the stream is damaged.
std::optional<std::string> brotli_decompress(std::string_view compressed);

}  // namespace koravent::config
