// Whether a caller may open a room of a workspace, as the account service answers it.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <optional>

#include "services/relay/organisation_check.h"
#include "services/relay/relay_accounts_fixture.h"

namespace koravent::relay::testing {
namespace {

using accounts::testing::owner_value;
using accounts::testing::text_of;
using Verdict = OrganisationVerdict;

// Asks for a verdict as the relay would, with a member's real token and a real exchange with the
// account service.
class OrganisationCheckTest : public RelayAccountsTest {
 protected:
  Verdict check(const std::string& who, const std::string& organisation,
                std::shared_ptr<const AccountServiceClient> through = nullptr) {
    // Made only when the caller brought no client, since the default needs a running service to
    // get its address from.
    if (!through) through = client(accounts_url());
    std::optional<Verdict> verdict;
    make_organisation_check(through)(tokens_[who], organisation,
                                     [&](Verdict given) { verdict = given; });
    // The verdict arrives through the callback while the context runs, and the callback refers to
    // a local variable, so this must finish first.
    run_calls();
    EXPECT_TRUE(verdict) << "no verdict";
    return verdict.value_or(Verdict::Allowed);
  }
};

// Membership alone is not enough: the viewer belongs to the workspace and is still refused. The
// foreign workspace shows that a role counts only where it was given.
TEST_F(OrganisationCheckTest, MembersRolesDecide) {
  const struct {
    const char* who;
    std::string organisation;
    Verdict verdict;
  } cases[] = {
      {"operator", workspace_, Verdict::Allowed},
      {"owner", workspace_, Verdict::Allowed},
      {"planner", workspace_, Verdict::Allowed},
      {"viewer", workspace_, Verdict::Forbidden},
      {"operator", foreign_workspace(), Verdict::Forbidden},
      {"outsider", foreign_workspace(), Verdict::Allowed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.who, c.organisation), c.verdict) << c.who << " in " << c.organisation;
  }
}

TEST_F(OrganisationCheckTest, ARevokedSessionIsSignedOut) {
  // Revokes the session directly in the database, so the operator's token itself is unchanged and
  // only the account service can know. The owner's session must go on working.
  owner_value(database_, "update auth.sessions set revoked_at = now() where user_id = $1",
              {member_id("operator")});
  EXPECT_EQ(check("operator", workspace_), Verdict::SignedOut);
  EXPECT_EQ(check("owner", workspace_), Verdict::Allowed);
}

TEST_F(OrganisationCheckTest, AServiceThatIsDownOrSilentIsUnavailable) {
  // Accepted by the kernel into the backlog, never read, never answered.
  boost::asio::ip::tcp::acceptor silent(io_, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const std::string silent_url =
      "http://127.0.0.1:" + std::to_string(silent.local_endpoint().port());
  // The short time-out applies to this client only and keeps the test from waiting for the default
  // one.
  EXPECT_EQ(check("operator", workspace_, client(silent_url, std::chrono::milliseconds(200))),
            Verdict::Unavailable);

  // TLS to a plain-http service fails its handshake.
  const std::string https_url = "https://127.0.0.1:" + std::to_string(server_->port());
  EXPECT_EQ(check("operator", workspace_, client(https_url)), Verdict::Unavailable);

  // Comes last because the TLS case above still needs the running server's port.
  const std::string down_url = stop_accounts();
  EXPECT_EQ(check("operator", workspace_, client(down_url)), Verdict::Unavailable);
}

// Checks the reading of an answer by itself, without a network, so that answers a healthy service
// would not give can be tried too.
TEST(OrganisationVerdict, ReadsTheAnswer) {
  const std::string workspace = "0b5f3f8e-4c1a-4d2e-9f00-5a6b7c8d9e0f";
  // The caller's memberships: another workspace, then this one with the given role (JSON).
  const auto listed = [&](const std::string& role) {
    return AccountServiceAnswer{
        200, R"([{"organisation_id":"11111111-2222-4333-8444-555555555555","role":"owner"},)"
             R"({"organisation_id":")" +
                 workspace + R"(","role":)" + role + "}]"};
  };
  const struct {
    const char* name;
    Result<AccountServiceAnswer> answer;
    Verdict verdict;
  } cases[] = {
      {"operator", listed(R"("operator")"), Verdict::Allowed},
      {"viewer", listed(R"("viewer")"), Verdict::Forbidden},
      {"not listed", AccountServiceAnswer{200, "[]"}, Verdict::Forbidden},
      {"role not a text", listed("null"), Verdict::Unavailable},
      {"token refused", AccountServiceAnswer{401, R"({"message":"Sign in to continue."})"},
       Verdict::SignedOut},
      {"session ended", AccountServiceAnswer{403, "{}"}, Verdict::SignedOut},
      {"too many", AccountServiceAnswer{429, "{}"}, Verdict::Unavailable},
      {"server error", AccountServiceAnswer{500, "{}"}, Verdict::Unavailable},
      {"bad gateway", AccountServiceAnswer{502, ""}, Verdict::Unavailable},
      {"unexpected refusal", AccountServiceAnswer{404, "{}"}, Verdict::Unavailable},
      {"not JSON", AccountServiceAnswer{200, "<html>"}, Verdict::Unavailable},
      {"not a list", AccountServiceAnswer{200, "{}"}, Verdict::Unavailable},
      {"unreached", fail("The account service could not be reached."), Verdict::Unavailable},
  };
  // A readable list without the workspace is a real no and gives Forbidden. 401 and 403 mean that
  // the session is over, and whatever cannot be understood or reached gives Unavailable, so a
  // fault is not taken for a refusal.
  for (const auto& c : cases) {
    EXPECT_EQ(organisation_verdict(c.answer, workspace), c.verdict) << c.name;
  }
}

}  // namespace
}  // namespace koravent::relay::testing
