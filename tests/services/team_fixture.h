/*
 * Builds a workspace with members of different roles through the service's own HTTP calls, so that
 * tests can act as any of them. SetUp signs everybody up, lets the owner create the workspace,
 * then has the others invited and accepted one by one. The short names are the keys of the token
 * and id maps and also the local part of each email address. Tests then call rpc() with such a
 * name.
 */
#pragma once

#include <boost/json/serialize.hpp>
#include <map>
#include <string>

#include "services/accounts/accounts_fixture.h"

namespace koravent::accounts::testing {

// The owner's workspace "Grace Church" with an admin, a second admin, a planner, an operator and
// a viewer, each signed in; the outsider has a workspace of their own.
class TeamServiceTest : public AccountsServiceTest {
 protected:
  // Indexing the map with a name that was not signed up inserts an empty token instead of failing.
  Answer rpc(const std::string& who, const std::string& name, const boost::json::object& body) {
    return call(boost::beast::http::verb::post, "/rest/v1/rpc/" + name,
                boost::json::serialize(body), tokens_[who]);
  }

  std::string member_id(const std::string& who) { return ids_[who]; }

  // A fresh access token after the test's clock moved past the old one's hour.
  void sign_in_again(const std::string& who) {
    auto answer = call(boost::beast::http::verb::post, "/auth/v1/token?grant_type=password",
                       R"({"email":")" + who + R"(@example.org","password":"correct horse"})");
    // On failure this leaves only the helper, and the old token stays in the map.
    ASSERT_EQ(answer.status, 200u) << answer.body;
    tokens_[who] = text_of(answer.json(), "access_token");
  }

  // Needs workspace_ and both tokens, so it can run only after the sign-ups and the creation of
  // the workspace. The owner invites, and the invited person accepts with their own token.
  void join(const std::string& who, const std::string& role) {
    auto invited = rpc("owner", "create_organisation_invitation",
                       {{"target_organisation", workspace_},
                        {"invitee_email", who + "@example.org"},
                        {"invitee_role", role}});
    ASSERT_EQ(invited.status, 200u) << invited.body;
    auto accepted = rpc(who, "accept_organisation_invitation",
                        {{"invitation_id", invited.json().at("invitation_id")}});
    ASSERT_EQ(accepted.status, 200u) << accepted.body;
    // Accepting answers with a bare JSON string, the id of the workspace joined.
    EXPECT_EQ(accepted.json().as_string(), workspace_);
  }

  void SetUp() override {
    AccountsServiceTest::SetUp();
    for (const char* who :
         {"owner", "admin", "admin2", "planner", "operator", "viewer", "outsider"}) {
      auto session = sign_up(std::string(who) + "@example.org");
      tokens_[who] = text_of(session, "access_token");
      ids_[who] = text_of(session.at("user"), "id");
    }
    // The spaces around the name are deliberate: the answer below must hold "Grace Church" without
    // them.
    auto ensured = rpc("owner", "ensure_my_organisation", {{"requested_name", "  Grace Church "}});
    ASSERT_EQ(ensured.status, 200u) << ensured.body;
    workspace_ = text_of(ensured.json().as_array().at(0), "organisation_id");
    EXPECT_EQ(text_of(ensured.json().as_array().at(0), "organisation_name"), "Grace Church");
    EXPECT_EQ(text_of(ensured.json().as_array().at(0), "role"), "owner");
    join("admin", "admin");
    join("admin2", "admin");
    join("planner", "planner");
    join("operator", "operator");
    join("viewer", "viewer");
    ASSERT_EQ(rpc("outsider", "ensure_my_organisation", {}).status, 200u);
  }

  std::map<std::string, std::string> tokens_;
  std::map<std::string, std::string> ids_;
  std::string workspace_;
};

}  // namespace koravent::accounts::testing
