// Serving the embedded web interface: table lookup and Brotli decoding, on the real table.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "config/asset_server.h"
#include "config/asset_table.h"

namespace {

using koravent::config::AssetServer;
using koravent::config::embedded_asset_table;
using koravent::config::EmbeddedAsset;

const AssetServer& server() {
  static const AssetServer instance(embedded_asset_table());
  return instance;
}

// A view into the table's own blob, cut out by the asset's offset and length; nothing is copied or
// decoded here.
std::string_view compressed_bytes(const EmbeddedAsset& asset) {
  const auto& blob = embedded_asset_table().blob;
  return {reinterpret_cast<const char*>(blob.data()) + asset.offset, asset.length};
}

bool is_script(std::string_view path) {
  return path.ends_with(".js") || path.ends_with(".mjs");
}

// The script with the most uncompressed bytes: the one a window waits for longest.
const EmbeddedAsset* largest_script() {
  // Sizes are known only after decoding, so the first call decompresses every script in the table;
  // the static keeps the answer for later calls. Callers ask for it before their timed loop, which
  // keeps this scan out of the figures.
  static const EmbeddedAsset* found = [] {
    const EmbeddedAsset* best = nullptr;
    std::size_t best_size = 0;
    for (const auto& asset : embedded_asset_table().assets) {
      if (!is_script(asset.path)) continue;
      auto bytes = koravent::config::brotli_decompress(compressed_bytes(asset));
      // A script that fails to decode is passed over, and on equal sizes the earlier one stays.
      // With no script of at least one decoded byte the result is null, which callers must check.
      if (bytes && bytes->size() > best_size) {
        best = &asset;
        best_size = bytes->size();
      }
    }
    return best;
  }();
  return found;
}

// Times the whole serve call for one path. Each iteration asks for the same path, so the size seen
// in the last one stands for all of them when the throughput is worked out.
void serve(benchmark::State& state, const std::string& path) {
  std::size_t served_bytes = 0;
  for (auto _ : state) {
    auto asset = server().serve(path);
    if (!asset) {
      // An unserved path ends the run with an error instead of timing failed lookups.
      state.SkipWithError(("nothing served for " + path).c_str());
      return;
    }
    served_bytes = asset->bytes.size();
    benchmark::DoNotOptimize(asset);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * served_bytes));
  state.SetLabel(path + ", " + std::to_string(served_bytes) + " bytes");
}

void BM_ResolveIndex(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(server().resolve("/index.html"));
}
BENCHMARK(BM_ResolveIndex);

// A client-side route misses the table three times before falling back to the root document.
void BM_ResolveClientRoute(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(server().resolve("/display"));
}
BENCHMARK(BM_ResolveClientRoute);

void BM_ServeIndex(benchmark::State& state) {
  serve(state, "/index.html");
}
BENCHMARK(BM_ServeIndex);

void BM_ServeLargestScript(benchmark::State& state) {
  const auto* script = largest_script();
  if (script == nullptr) {
    state.SkipWithError("the table holds no script");
    return;
  }
  serve(state, std::string(script->path));
}
BENCHMARK(BM_ServeLargestScript)->Unit(benchmark::kMicrosecond);

// Decoding alone, without lookup, media type or policy header.
void BM_DecodeLargestScript(benchmark::State& state) {
  const auto* script = largest_script();
  if (script == nullptr) {
    state.SkipWithError("the table holds no script");
    return;
  }
  const auto compressed = compressed_bytes(*script);
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = koravent::config::brotli_decompress(compressed);
    // A failed decode counts as 0 bytes, so it would show as "-> 0 bytes" in the label.
    size = bytes ? bytes->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  // Throughput counts decoded bytes, not the compressed input; the label gives both sizes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.SetLabel(std::to_string(compressed.size()) + " -> " + std::to_string(size) + " bytes");
}
BENCHMARK(BM_DecodeLargestScript)->Unit(benchmark::kMicrosecond);

}  // namespace
