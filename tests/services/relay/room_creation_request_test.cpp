// The header checks of a room's creation: 401 for every Authorization problem, 400 for the
// feature and organisation headers.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "services/relay/room_creation_request.h"
#include "services/service_common/jwt.h"

namespace koravent::relay {
namespace {

// Both the tokens and kCheck use this secret, so a token refused below fails for some other reason
// than its key.
constexpr const char* kSecret = "a-signing-secret-of-at-least-32-bytes";
// A fixed instant in place of the real clock: kCheck judges expiry against it, so a token for
// kNowSeconds + 60 is live and one for kNowSeconds - 1 is expired whenever the test runs.
constexpr std::int64_t kNowSeconds = 2'000'000'000;
// Upper case on purpose: the accepted organisation must come back in lower case.
constexpr const char* kWorkspace = "0B5F3F8E-4C1A-4D2E-9F00-5A6B7C8D9E0F";

const TokenCheck kCheck{kSecret, "koravent-accounts", "authenticated",
                        std::chrono::system_clock::time_point(std::chrono::seconds(kNowSeconds))};

// Issuer, audience and secret match kCheck, so a plain token() is accepted and a case changes only
// the expiry or the account. Equal arguments sign to the same text, which lets a test compare
// creation.token with a second token() call.
std::string token(std::int64_t exp = kNowSeconds + 60, const char* sub = "account-1") {
  return services::sign_token(
      {{"iss", "koravent-accounts"}, {"aud", "authenticated"}, {"sub", sub}, {"exp", exp}},
      kSecret);
}

using Headers = std::vector<std::pair<std::string, std::string>>;

std::variant<RoomCreation, CreationRefusal> read(const Headers& headers) {
  room::RoomRequest request{boost::beast::http::verb::post, "/v1/rooms", 11};
  // insert() adds a field even when the name is already there. With set() the second value would
  // replace the first, and the "twice" cases would turn into valid requests.
  for (const auto& [name, value] : headers) request.insert(name, value);
  return read_room_creation(request, kCheck);
}

TEST(RoomCreationRequest, AcceptedHeaders) {
  const auto plain = read({{"Authorization", "Bearer " + token()}});
  ASSERT_TRUE(std::holds_alternative<RoomCreation>(plain));
  const auto& creation = std::get<RoomCreation>(plain);
  EXPECT_EQ(creation.token, token());
  EXPECT_EQ(creation.account, "account-1");
  EXPECT_EQ(creation.feature, "collaboration");
  EXPECT_FALSE(creation.organisation);

  const auto display = read({{"Authorization", "Bearer " + token()},
                             {"x-koravent-feature", "internet-display"},
                             {"x-koravent-organisation", kWorkspace}});
  ASSERT_TRUE(std::holds_alternative<RoomCreation>(display));
  EXPECT_EQ(std::get<RoomCreation>(display).feature, "internet-display");
  EXPECT_EQ(std::get<RoomCreation>(display).organisation, "0b5f3f8e-4c1a-4d2e-9f00-5a6b7c8d9e0f");

  // An organisation header that is present but empty counts as none given, not as a malformed one,
  // so the room is created without an organisation.
  const auto empty_organisation =
      read({{"Authorization", "Bearer " + token()}, {"x-koravent-organisation", ""}});
  ASSERT_TRUE(std::holds_alternative<RoomCreation>(empty_organisation));
  EXPECT_FALSE(std::get<RoomCreation>(empty_organisation).organisation);
}

TEST(RoomCreationRequest, Refusals) {
  const std::string bearer = "Bearer " + token();
  // Header and claims stay as signed; only the last two characters of the signature change.
  const std::string forged = token().substr(0, token().size() - 2) + "xx";
  // Nothing follows the last dot, so the signature part is empty.
  const std::string unsigned_token =
      "eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0.eyJzdWIiOiJhY2NvdW50LTEifQ.";
  // The 400 cases all carry a valid bearer, which leaves the feature or organisation header as the
  // sole reason to refuse. The two long values are one byte past their limits: 4097 against 4096
  // for the token, 65 against 64 for the organisation.
  const struct {
    const char* name;
    Headers headers;
    unsigned status;
  } cases[] = {
      {"no token", {}, 401},
      {"not bearer", {{"Authorization", "Basic " + token()}}, 401},
      {"bearer without a token", {{"Authorization", "Bearer "}}, 401},
      {"expired", {{"Authorization", "Bearer " + token(kNowSeconds - 1)}}, 401},
      {"forged", {{"Authorization", "Bearer " + forged}}, 401},
      {"alg none", {{"Authorization", "Bearer " + unsigned_token}}, 401},
      {"no account", {{"Authorization", "Bearer " + token(kNowSeconds + 60, "")}}, 401},
      {"over 4 KiB", {{"Authorization", "Bearer " + std::string(4097, 'a')}}, 401},
      {"token twice", {{"Authorization", bearer}, {"Authorization", bearer}}, 401},
      {"unknown feature", {{"Authorization", bearer}, {"x-koravent-feature", "chat"}}, 400},
      {"feature twice",
       {{"Authorization", bearer},
        {"x-koravent-feature", "collaboration"},
        {"x-koravent-feature", "collaboration"}},
       400},
      {"organisation x", {{"Authorization", bearer}, {"x-koravent-organisation", "x"}}, 400},
      {"organisation twice",
       {{"Authorization", bearer},
        {"x-koravent-organisation", kWorkspace},
        {"x-koravent-organisation", kWorkspace}},
       400},
      {"organisation without hyphens",
       {{"Authorization", bearer}, {"x-koravent-organisation", "0b5f3f8e4c1a4d2e9f005a6b7c8d9e0f"}},
       400},
      {"organisation over 64 bytes",
       {{"Authorization", bearer}, {"x-koravent-organisation", std::string(65, 'a')}},
       400},
  };
  for (const auto& c : cases) {
    const auto answer = read(c.headers);
    // Stops before std::get, which throws on the wrong alternative. The name tells which row
    // failed, as the loop shares one source line.
    ASSERT_TRUE(std::holds_alternative<CreationRefusal>(answer)) << c.name;
    EXPECT_EQ(std::get<CreationRefusal>(answer).status, c.status) << c.name;
  }
}

}  // namespace
}  // namespace koravent::relay
