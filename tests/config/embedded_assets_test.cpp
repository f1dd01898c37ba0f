/*
 * Runs the asset table built into the program through AssetServer and compares what comes out with
 * the table itself. One test walks the whole table and recomputes script hashes from the served
 * bytes; the others ask for fixed routes and root files. Together they separate a file served as
 * itself from a route answered with /index.html, which alone is expected here to carry a content
 * security policy.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <string>

#include "config/asset_server.h"
#include "config/asset_table.h"

namespace koravent::config {
namespace {

// Builds a hash source as a policy spells it, single quotes included. The 32-byte digest becomes
// 44 base64 characters with padding, and the encoded length also counts the closing NUL that
// std::string(base64) relies on.
std::string sha256_source(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES,
                                        sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

bool is_script(std::string_view path) { return path.ends_with(".js") || path.ends_with(".mjs"); }

// The built interface as it is compiled into the program.
TEST(EmbeddedAssets, EveryScriptFileHasItsHashAndEveryFileDecodes) {
  const auto& table = embedded_asset_table();
  AssetServer server(table);
  ASSERT_NE(server.resolve("/index.html"), nullptr);

  std::size_t scripts = 0;
  for (const auto& asset : table.assets) {
    ASSERT_TRUE(asset.path.starts_with("/")) << asset.path;
    auto served = server.serve(asset.path);
    ASSERT_TRUE(served.has_value()) << asset.path;
    EXPECT_EQ(served->path, asset.path);
    if (!is_script(asset.path)) continue;
    ++scripts;
    EXPECT_EQ(served->media_type, "text/javascript") << asset.path;
    // Hashes the served bytes, because a browser compares the policy with the script text it
    // receives.
    const auto hash = sha256_source(served->bytes);
    EXPECT_NE(std::find(table.global_script_hashes.begin(), table.global_script_hashes.end(),
                        hash),
              table.global_script_hashes.end())
        << asset.path;
  }
  // An empty table would pass the loop without checking anything.
  EXPECT_GT(scripts, 0u);
  // With each script's hash found above, equal counts also expose a leftover hash. Two scripts
  // with identical bytes would need two entries.
  EXPECT_EQ(table.global_script_hashes.size(), scripts);
}

TEST(EmbeddedAssets, ClientRoutesReceiveTheRootDocumentUnderThePolicy) {
  AssetServer server(embedded_asset_table());
  for (const char* route : {"/display", "/quiz-display", "/settings", "/programmes/prg-1/live"}) {
    auto served = server.serve(route);
    ASSERT_TRUE(served.has_value()) << route;
    EXPECT_EQ(served->path, "/index.html") << route;
    ASSERT_TRUE(served->content_security_policy.has_value());
    // The open-ended prefix requires at least one hash directly after 'self' without fixing its
    // value.
    EXPECT_NE(served->content_security_policy->find("script-src 'self' 'sha256-"),
              std::string::npos);
  }
}

struct RootFile {
  const char* path;
  const char* media_type;
  std::string_view starts_with;
};

TEST(EmbeddedAssets, RootFilesAreServedWithTheirMediaTypes) {
  AssetServer server(embedded_asset_table());
  const RootFile files[] = {
      {"/favicon.png", "image/png", "\x89PNG\r\n\x1a\n"},
      {"/koravent-logo.png", "image/png", "\x89PNG\r\n\x1a\n"},
      {"/koravent-logo.svg", "image/svg+xml", "<svg"},
      {"/robots.txt", "text/plain", "User-agent: *\nDisallow: /\n"},
  };
  for (const auto& file : files) {
    auto served = server.serve(file.path);
    ASSERT_TRUE(served.has_value()) << file.path;
    // The file itself, not the root document that unknown paths fall back to.
    EXPECT_EQ(served->path, file.path);
    EXPECT_EQ(served->media_type, file.media_type) << file.path;
    EXPECT_TRUE(served->bytes.starts_with(file.starts_with)) << file.path;
    EXPECT_FALSE(served->content_security_policy.has_value()) << file.path;
  }
}

}  // namespace
}  // namespace koravent::config
