/*
 * Passes release descriptions as JSON text to read_release_offer, together with a running version,
 * and checks which of three results comes back: an error, a success without an offer, or a success
 * with one and its fields. release() builds the well-formed descriptions around a version, and the
 * malformed ones are written out in the table. No server or file takes part.
 */
#include "shell/updater/release_offer.h"

#include <gtest/gtest.h>

namespace koravent::shell {
namespace {

// Without `with_linux` the only download is for Windows, so even a newer version gives no offer.
// The version is pasted in unescaped and must not hold quotes or backslashes.
std::string release(const std::string& version, bool with_linux = true) {
  const std::string downloads =
      with_linux ? R"({"linux-x86_64": {"url": "https://example.invalid/k.tar.gz",
                                        "signature": "c2ln"}})"
                 : R"({"windows-x86_64": {"url": "https://example.invalid/k.msi",
                                          "signature": "c2ln"}})";
  return R"({"version": ")" + version + R"(", "notes": "Fixes", "publishedAt": "2026-12-01",
             "downloads": )" +
         downloads + "}";
}

TEST(ReleaseOffer, RanksTheOfferedVersionAgainstTheRunningOne) {
  enum class Outcome { Available, None, Failure };
  struct Case {
    std::string release_json;
    Outcome outcome;
  };
  // Ranked against 0.23.0: 0.24.0-rc.1 is newer because the minor number decides before the
  // pre-release part, 0.23.0-rc.1 comes before its own release, and build metadata such as +b
  // doesn't count. A missing download means no offer, while a malformed version, such as 01.23.0
  // with its leading zero, is an error.
  const std::vector<Case> cases = {
      {release("0.23.1"), Outcome::Available},
      {release("0.24.0-rc.1"), Outcome::Available},
      {release("1.0.0"), Outcome::Available},
      {release("0.22.99"), Outcome::None},
      {release("0.23.0"), Outcome::None},
      {release("0.23.0-rc.1"), Outcome::None},
      {release("0.23.0+b"), Outcome::None},
      {release("0.24.0", false), Outcome::None},
      {R"({"version": "0.24.0", "notes": "Fixes"})", Outcome::None},
      {release("v0.23"), Outcome::Failure},
      {release(""), Outcome::Failure},
      {release("0.23"), Outcome::Failure},
      {release("01.23.0"), Outcome::Failure},
      {R"({"version": 24})", Outcome::Failure},
      {R"({"version": "0.24.0", "downloads": {"linux-x86_64": {"url": 1}}})", Outcome::Failure},
      {"<html>", Outcome::Failure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.release_json);
    const auto offer = read_release_offer(c.release_json, "0.23.0");
    if (c.outcome == Outcome::Failure) {
      EXPECT_FALSE(offer.ok());
      // A failed result has no value to look at below.
      continue;
    }
    ASSERT_TRUE(offer.ok()) << offer.error();
    EXPECT_EQ(offer.value().has_value(), c.outcome == Outcome::Available);
  }
}

TEST(ReleaseOffer, CarriesNotesAndTheLinuxDownload) {
  const auto offer = read_release_offer(release("0.23.1"), "0.23.0");
  ASSERT_TRUE(offer.ok() && offer.value());
  const auto& found = *offer.value();
  EXPECT_EQ(found.version, "0.23.1");
  EXPECT_EQ(found.notes, "Fixes");
  EXPECT_EQ(found.published_at, "2026-12-01");
  EXPECT_EQ(found.url, "https://example.invalid/k.tar.gz");
  EXPECT_EQ(found.signature, "c2ln");
}

TEST(ReleaseOffer, PreReleasesRankByTheirIdentifiers) {
  // Each offered version against the running one just before it in precedence order.
  const std::vector<std::string> ascending = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                              "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                              "1.0.0-rc.1",  "1.0.0",         "2.0.0"};
  for (size_t i = 1; i < ascending.size(); ++i) {
    SCOPED_TRACE(ascending[i]);
    // Each pair is tried both ways, so a ranking that offered any different version would fail on
    // `older`.
    auto newer = read_release_offer(release(ascending[i]), ascending[i - 1]);
    auto older = read_release_offer(release(ascending[i - 1]), ascending[i]);
    ASSERT_TRUE(newer.ok() && older.ok());
    EXPECT_TRUE(newer.value().has_value());
    EXPECT_FALSE(older.value().has_value());
  }
}

}  // namespace
}  // namespace koravent::shell
