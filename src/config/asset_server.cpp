/*
 * Serves brotli-compressed files out of one embedded blob, with a media type and, for HTML, a
 * content security policy. A request path is resolved to a table entry, then answered from results
 * prepared in advance or decoded on the spot. A helper thread prepares the start document and the
 * scripts and stylesheets it names, and hands over its finished map through a shared future, so
 * readers need no lock on the map. The path index points at the table's entries, which must
 * therefore outlive the server.
 */
#include "config/asset_server.h"

#include <brotli/decode.h>

#include <array>
#include <chrono>
#include <system_error>
#include <boost/url/pct_string_view.hpp>
#include <utility>

#include "config/security_policy.h"

namespace koravent::config {
namespace {

// Percent-decodes a path; a malformed escape leaves the text as it is, which then matches
// nothing and falls back like any other unknown path.
std::string decode_path(std::string_view path) {
  auto checked = boost::urls::make_pct_string_view(path);
  if (!checked) return std::string(path);
  return checked->decode();
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The dot must follow the last slash: "/v1.2/readme" has no extension, "/app.min.js" gives "js".
// Letter case is kept.
std::string_view extension_of(std::string_view path) {
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

AssetServer::AssetServer(const AssetTable& table) : table_(table) {
  by_path_.reserve(table.assets.size());
  for (const auto& asset : table.assets) by_path_.emplace(asset.path, &asset);
}

const EmbeddedAsset* AssetServer::find(std::string_view path) const {
  auto it = by_path_.find(path);
  return it == by_path_.end() ? nullptr : it->second;
}

const EmbeddedAsset* AssetServer::resolve(std::string_view request_path) const {
  // Only one trailing slash is dropped, so "/help/" is tried like "/help", and "/" becomes empty
  // and ends as index.html.
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  std::string path = decode_path(request_path);
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  // Table paths start with a slash, so exactly one is put back: "help" and "//help" both try
  // "/help", "/help.html" and "/help/index.html", in that order.
  const std::string rooted = "/" + path;
  for (const auto& candidate : {rooted, rooted + ".html", rooted + "/index.html"}) {
    if (const auto* asset = find(candidate)) return asset;
  }
  // An unknown path gets the start document, so null comes back only when the table has no such
  // entry.
  return find("/index.html");
}

std::optional<ServedAsset> AssetServer::serve(std::string_view request_path) const {
  const auto* asset = resolve(request_path);
  if (asset == nullptr) return std::nullopt;
  // Served from the GTK thread, so it never waits for the helper: until the helper is done, an
  // asset is decoded on request as without keeping.
  if (kept_.valid() && kept_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    // get() on a shared future gives a reference to the one map, and the asset is copied out so
    // that it remains for later requests.
    const auto& kept = kept_.get();
    if (auto it = kept.find(asset->path); it != kept.end()) return it->second;
  }
  // The result is not added to the kept map, which nobody changes once the helper is done.
  return decode(*asset);
}

std::optional<ServedAsset> AssetServer::decode(const EmbeddedAsset& asset) const {
  // With a blob of 100 bytes, offset 90 and length 10 pass, while length 11 gives no asset.
  if (asset.offset + asset.length > table_.blob.size()) return std::nullopt;

  std::string_view compressed(reinterpret_cast<const char*>(table_.blob.data()) + asset.offset,
                              asset.length);
  auto bytes = brotli_decompress(compressed);
  if (!bytes) return std::nullopt;

  ServedAsset served{std::string(asset.path), std::move(*bytes), {}, std::nullopt};
  served.media_type = media_type_for(served.path, served.bytes);
  if (ends_with(served.path, ".html")) {
    // Uses the table's path and not the requested one, so an unknown route that fell back to the
    // start document gets that document's policy.
    served.content_security_policy = policy_for_document(table_, served.path);
  }
  return served;
}

void AssetServer::keep_first_screen() {
  // A started helper makes the future valid, so a second call does nothing; after a failed start a
  // later call tries again. The future is assigned without a lock, so call this before other
  // threads serve.
  if (kept_.valid()) return;
  try {
    start_keeping();
  } catch (const std::system_error&) {
    // No helper thread: every asset is decoded on request, as without keeping.
  }
}

void AssetServer::start_keeping() {
  // The async policy matters: a deferred task would never report ready to the zero-second wait in
  // serve(), and its results would go unused.
  kept_ = std::async(std::launch::async, [this] {
            std::map<std::string_view, ServedAsset> kept;
            // No exception may leave the helper: whatever is not kept is decoded on request.
            try {
              const auto* document = find("/index.html");
              if (document == nullptr) return kept;
              auto decoded = decode(*document);
              if (!decoded) return kept;
              for (const auto& path : first_screen_paths(decoded->bytes)) {
                // find() and not resolve(), because a path missing from the table must be skipped
                // and not replaced by the start document.
                const auto* asset = find(path);
                if (asset == nullptr) continue;
                // The key views the table's path, which outlasts the loop's own `path` string.
                if (auto named = decode(*asset)) kept.emplace(asset->path, std::move(*named));
              }
              kept.emplace(document->path, std::move(*decoded));
            } catch (...) {
            }
            return kept;
          }).share();
}

// A plain text scan, not an HTML parser: it sees double-quoted attributes only and lists src paths
// before href paths. A path such as "/app.js?v=2" is left out because it does not end in a known
// suffix.
std::vector<std::string> first_screen_paths(std::string_view document) {
  std::vector<std::string> paths;
  for (const std::string_view attribute : {"src=\"", "href=\""}) {
    for (auto at = document.find(attribute); at != std::string_view::npos;
         at = document.find(attribute, at + 1)) {
      const auto start = at + attribute.size();
      const auto end = document.find('"', start);
      // No quote follows, so no further match can exist either, as the attribute text itself
      // contains one.
      if (end == std::string_view::npos) break;
      const auto path = document.substr(start, end - start);
      // A second slash would make this a link to another host, not a path in the table.
      if (path.starts_with("/") && !path.starts_with("//") &&
          (ends_with(path, ".js") || ends_with(path, ".mjs") || ends_with(path, ".css"))) {
        paths.emplace_back(path);
      }
    }
  }
  return paths;
}

std::string media_type_for(std::string_view path, std::string_view bytes) {
  static const std::array<std::pair<std::string_view, std::string_view>, 22> by_extension{{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"webmanifest", "application/manifest+json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"txt", "text/plain"},
      {"wasm", "application/wasm"},
      {"pdf", "application/pdf"},
      {"mp4", "video/mp4"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
  }};
  // The extension decides first; the content is looked at only when the extension is absent or not
  // listed.
  const auto extension = extension_of(path);
  for (const auto& [known, type] : by_extension) {
    if (extension == known) return std::string(type);
  }
  if (bytes.starts_with("\x89PNG")) return "image/png";
  if (bytes.starts_with("%PDF")) return "application/pdf";
  // An xlsx file is itself a zip archive, so without its extension it would be typed as one here.
  if (bytes.starts_with("PK\x03\x04")) return "application/zip";
  if (bytes.starts_with("<!DOCTYPE html") || bytes.starts_with("<html")) return "text/html";
  return "application/octet-stream";
}

// Gives the whole decoded text or nothing; output gathered before an error is dropped.
std::optional<std::string> brotli_decompress(std::string_view compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;

  std::string out;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  size_t available_in = compressed.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each turn offers an empty 64 KiB chunk while the input position carries on. A 100 KiB result
  // takes two turns, appending 65536 and then 36864 bytes.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
  }
  // Released before the result is judged, so the failure return frees the decoder too.
  BrotliDecoderDestroyInstance(state);
  // All input was given at the start, so a decoder asking for more means a cut or empty stream.
  // Bytes left over after the stream's end are refused as well.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return out;
}

}  // namespace koravent::config
