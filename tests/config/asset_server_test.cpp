/*
 * Checks how AssetServer turns a request path into an embedded asset: the path is decoded, matched
 * against the table with fallbacks for page routes, decompressed and returned with its media type.
 * HTML answers also carry a content security policy extended with script hashes. Further tests
 * cover the pieces this rests on, namely the written policy, Brotli decoding and the scan for a
 * document's own scripts and styles. The last test compares a server that keeps first-screen
 * assets ready with one that decodes them on request.
 */
#include "config/asset_server.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <boost/algorithm/string/predicate.hpp>

#include "config/security_policy.h"
#include "support/asset_fixture.h"

namespace koravent::config {
namespace {

class AssetServerTest : public ::testing::Test {
 protected:
  // Each entry exists for a lookup rule or a media type. The space in "/a b.txt" tests
  // percent-decoding, and only "/index.html" gets inline hashes, so a leak of them into another
  // page can be seen.
  void SetUp() override {
    fixture_.add("/index.html", "<!doctype html><p>root</p>");
    fixture_.add("/help/index.html", "<p>help</p>");
    fixture_.add("/about.html", "<p>about</p>");
    fixture_.add("/assets/index-AbCd1234.css", "body{}");
    fixture_.add("/assets/index-AbCd1234.js", "console.log(1)");
    fixture_.add("/assets/pdf.worker.min-AbCd1234.mjs", "export {}");
    fixture_.add("/assets/barlow-latin-400-normal-AbCd1234.woff2", "wOF2");
    fixture_.add("/koravent-logo.svg", "<svg/>");
    fixture_.add("/favicon.png", "\x89PNG....");
    fixture_.add("/robots.txt", "User-agent: *");
    fixture_.add("/assets/koravent-sample-quiz-AbCd1234.xlsx", "PK\x03\x04");
    fixture_.add("/a b.txt", "spaced");
    fixture_.add_global_hash("'sha256-one'");
    fixture_.add_global_hash("'sha256-two'");
    fixture_.set_page_hashes("/index.html", {"'sha256-inline1'", "'sha256-inline2'"});
  }

  testing::AssetFixture fixture_;
};

struct Lookup {
  const char* request;
  const char* served_path;
  const char* media_type;
};

TEST_F(AssetServerTest, LookupOrderAndMediaTypes) {
  AssetServer server(fixture_.table());
  // "/about" is found by adding .html and "/help" by adding /index.html, with or without a
  // trailing slash. Whatever matches nothing gets the root document, so that page routes such as
  // "/display" load: this includes a missing script and the malformed escape in "/%zz".
  const Lookup cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/help", "/help/index.html", "text/html"},
      {"/help/", "/help/index.html", "text/html"},
      {"/display", "/index.html", "text/html"},
      {"/quiz-display", "/index.html", "text/html"},
      {"/assets/index-AbCd1234.css", "/assets/index-AbCd1234.css", "text/css"},
      {"/assets/index-AbCd1234.js", "/assets/index-AbCd1234.js", "text/javascript"},
      {"/assets/pdf.worker.min-AbCd1234.mjs", "/assets/pdf.worker.min-AbCd1234.mjs",
       "text/javascript"},
      {"/assets/missing-00000000.js", "/index.html", "text/html"},
      {"/assets/barlow-latin-400-normal-AbCd1234.woff2",
       "/assets/barlow-latin-400-normal-AbCd1234.woff2", "font/woff2"},
      {"/koravent-logo.svg", "/koravent-logo.svg", "image/svg+xml"},
      {"/favicon.png", "/favicon.png", "image/png"},
      {"/robots.txt", "/robots.txt", "text/plain"},
      {"/assets/koravent-sample-quiz-AbCd1234.xlsx", "/assets/koravent-sample-quiz-AbCd1234.xlsx",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"/a%20b.txt", "/a b.txt", "text/plain"},
      {"/%zz", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto served = server.serve(c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    // The path reported is that of the asset served, not of the request, so "/display" reports
    // "/index.html".
    EXPECT_EQ(served->path, c.served_path) << c.request;
    EXPECT_EQ(served->media_type, c.media_type) << c.request;
    // The policy depends on the type served. A missing script that falls back to the root document
    // therefore carries one too.
    EXPECT_EQ(served->content_security_policy.has_value(),
              std::string_view(c.media_type) == "text/html")
        << c.request;
  }
}

TEST_F(AssetServerTest, AnswersTheUncompressedBytes) {
  AssetServer server(fixture_.table());
  // The table stores compressed data, so equality with the original text shows that decoding took
  // place.
  EXPECT_EQ(server.serve("/assets/index-AbCd1234.js")->bytes, "console.log(1)");
  EXPECT_EQ(server.serve("/settings")->bytes, "<!doctype html><p>root</p>");
}

TEST_F(AssetServerTest, NothingMatchesWithoutARootDocument) {
  testing::AssetFixture bare;
  bare.add("/assets/a.js", "1");
  AssetServer server(bare.table());
  // The fallback needs "/index.html" in the table. Without it an unmatched path gives no value,
  // while exact matches still work.
  EXPECT_FALSE(server.serve("/display").has_value());
  EXPECT_TRUE(server.serve("/assets/a.js").has_value());
}

TEST_F(AssetServerTest, DocumentPolicyCarriesEveryScriptHashAndItsOwnInlineHashes) {
  AssetServer server(fixture_.table());
  const auto root = *server.serve("/")->content_security_policy;
  // The match runs from script-src to the next directive, so it fixes the order, global hashes
  // before the page's own, and leaves no room for an extra hash.
  EXPECT_NE(root.find("script-src 'self' 'sha256-one' 'sha256-two' 'sha256-inline1' "
                      "'sha256-inline2'; object-src"),
            std::string::npos)
      << root;
  const auto help = *server.serve("/help")->content_security_policy;
  // The help page has no inline hashes of its own and must not receive those of the root document.
  EXPECT_NE(help.find("script-src 'self' 'sha256-one' 'sha256-two'; object-src"),
            std::string::npos)
      << help;
}

TEST(SecurityPolicy, AdmitsMediaFromDataAndBlobAddresses) {
  const std::string policy(kContentSecurityPolicy);
  EXPECT_NE(policy.find("img-src 'self' asset: http://asset.localhost data: blob:; "
                        "media-src 'self' data: blob:; style-src"),
            std::string::npos);
  // The written policy is 288 characters; the media directive adds 30.
  EXPECT_EQ(policy.size(), 288u + std::string_view("media-src 'self' data: blob:; ").size());
}

TEST(BrotliDecompress, RefusesDamagedStreams) {
  EXPECT_FALSE(brotli_decompress("not brotli at all").has_value());
  testing::AssetFixture fixture;
  fixture.add("/x", std::string(100000, 'k'));
  const auto& table = fixture.table();
  // The fixture holds a single asset, so the whole blob is one Brotli stream.
  std::string_view stream(reinterpret_cast<const char*>(table.blob.data()), table.blob.size());
  EXPECT_EQ(brotli_decompress(stream)->size(), 100000u);
  // Dropping the last byte leaves a stream that never finishes. It must be refused and not
  // returned as shorter content.
  EXPECT_FALSE(brotli_decompress(stream.substr(0, stream.size() - 1)).has_value());
}

TEST(FirstScreenPaths, NamesTheDocumentsOwnScriptsAndStyles) {
  // Three addresses qualify. The icon is neither script nor style, two addresses point to another
  // host, and the last src has no closing quote, which the scan must survive without reading past
  // the end.
  const std::string document =
      "<link rel=\"icon\" type=\"image/png\" href=\"/favicon.png\" />"
      "<script type=\"module\" crossorigin src=\"/assets/index-1.js\"></script>"
      "<link rel=\"modulepreload\" crossorigin href=\"/assets/runtime-2.js\">"
      "<link rel=\"stylesheet\" crossorigin href=\"/assets/index-3.css\">"
      "<script src=\"//elsewhere.invalid/x.js\"></script>"
      "<link rel=\"stylesheet\" href=\"https://elsewhere.invalid/y.css\">"
      "<script src=\"/assets/unclosed.js";
  // Paths come back in document order, with module preloads counted among the scripts.
  EXPECT_EQ(first_screen_paths(document),
            (std::vector<std::string>{"/assets/index-1.js", "/assets/runtime-2.js",
                                      "/assets/index-3.css"}));
  EXPECT_TRUE(first_screen_paths("").empty());
}

// Kept assets answer exactly what decoding on request answers, for the kept files and the rest.
TEST(KeptFirstScreen, AnswersAsDecodingOnRequestDoes) {
  // The document names a script that isn't in the table, so keeping must cope with a missing
  // asset. "/assets/route-1.js" is the reverse: present but not named, so it tests the ordinary
  // path on the keeping server.
  testing::AssetFixture fixture;
  fixture.add("/index.html",
              "<script type=\"module\" src=\"/assets/index-1.js\"></script>"
              "<link rel=\"stylesheet\" href=\"/assets/index-1.css\">"
              "<link rel=\"modulepreload\" href=\"/assets/missing-1.js\">");
  fixture.add("/assets/index-1.js", "console.log(1)");
  fixture.add("/assets/index-1.css", "body{}");
  fixture.add("/assets/route-1.js", "export {}");
  fixture.add_global_hash("'sha256-one'");
  const auto& table = fixture.table();
  AssetServer on_request(table);
  AssetServer kept(table);
  // Requests follow at once, so the answers must be right whether or not the keeping work has
  // finished.
  kept.keep_first_screen();
  kept.keep_first_screen();  // a second call keeps what the first started
  for (const char* request : {"/", "/display", "/assets/index-1.js", "/assets/index-1.css",
                              "/assets/route-1.js", "/assets/missing-1.js"}) {
    // The server without kept assets is the reference, so no expected text is repeated here.
    auto expected = on_request.serve(request);
    auto answered = kept.serve(request);
    ASSERT_TRUE(expected.has_value()) << request;
    ASSERT_TRUE(answered.has_value()) << request;
    EXPECT_EQ(answered->path, expected->path) << request;
    EXPECT_EQ(answered->bytes, expected->bytes) << request;
    EXPECT_EQ(answered->media_type, expected->media_type) << request;
    EXPECT_EQ(answered->content_security_policy, expected->content_security_policy) << request;
  }
}

}  // namespace
}  // namespace koravent::config
