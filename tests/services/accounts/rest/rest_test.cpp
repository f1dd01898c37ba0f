// The REST tables as the pages call them: programme sync, membership row, rename, refusals.
#include <gtest/gtest.h>

#include "services/accounts/accounts_fixture.h"

namespace koravent::accounts::testing {
namespace {

using boost::beast::http::verb;
namespace json = boost::json;

// Puts an owner, a planner and a viewer into one workspace through the procedures, then calls the
// REST tables as each of them. The programme tests send rows with upload(), read them back with
// download() and check which version won, what is marked deleted and what was refused. The other
// tests rename the workspace, read a membership and send requests the service does not take.
// Targets are written already encoded, with %2C for the commas in a list of columns.
constexpr const char* kSyncColumns =
    "client_id%2Corganisation_id%2Cname%2Cevent_date%2Cstart_time%2Cstatus%2Citems%2Cauto_start%2C"
    "auto_stop%2Cclient_created_at%2Cclient_updated_at%2Cdeleted_at";

// People go by a short name, "owner", "planner" or "viewer", which is the key to both their token
// and their account id.
class RestTest : public AccountsServiceTest {
 protected:
  void SetUp() override {
    AccountsServiceTest::SetUp();
    for (const char* who : {"owner", "planner", "viewer"}) {
      auto session = sign_up(std::string(who) + "@example.org");
      tokens_[who] = text_of(session, "access_token");
      ids_[who] = text_of(session.at("user"), "id");
    }
    // The workspace must exist before the invitations below, which need its id and the owner's
    // token.
    auto ensured = call(verb::post, "/rest/v1/rpc/ensure_my_organisation",
                        R"({"requested_name":"Grace Church"})", tokens_["owner"]);
    workspace_ = text_of(ensured.json().as_array().at(0), "organisation_id");
    // The short name serves as the address and as the role, so "planner" joins as planner. Each
    // person accepts with their own token, because an invitation is open only to the address it
    // was sent to.
    for (const char* who : {"planner", "viewer"}) {
      auto invited =
          call(verb::post, "/rest/v1/rpc/create_organisation_invitation",
               json::serialize(json::object{{"target_organisation", workspace_},
                                            {"invitee_email", std::string(who) + "@example.org"},
                                            {"invitee_role", who}}),
               tokens_["owner"]);
      call(verb::post, "/rest/v1/rpc/accept_organisation_invitation",
           json::serialize(json::object{{"invitation_id", invited.json().at("invitation_id")}}),
           tokens_[who]);
    }
  }

  // A complete, valid programme that a test can spoil or edit in one field. `created` sets its
  // place in the download and `updated` decides whether it replaces a stored row. created_by is
  // the planner whoever uploads it.
  json::object row(const std::string& client_id, std::int64_t created, std::int64_t updated) {
    return {{"organisation_id", workspace_},
            {"created_by", ids_["planner"]},
            {"client_id", client_id},
            {"name", "Sunday " + client_id},
            {"event_date", "2030-03-17"},
            {"start_time", "10:30"},
            {"status", "ready"},
            {"items", json::array{json::object{
                          {"id", "itm-1"}, {"title", "Welcome"}, {"durationSeconds", 300}}}},
            {"auto_start", true},
            {"auto_stop", false},
            {"client_created_at", created},
            {"client_updated_at", updated}};
  }

  // The pair in on_conflict says when two rows are the same programme, and merge-duplicates makes
  // such a row an update instead of an error. With return=minimal a success has an empty body.
  Answer upload(const std::string& who, const json::array& rows) {
    return call(verb::post, "/rest/v1/programmes?on_conflict=organisation_id%2Cclient_id",
                json::serialize(rows), tokens_[who],
                {{"prefer", "resolution=merge-duplicates,return=minimal"}});
  }

  json::array download(const std::string& who) {
    auto answer = call(verb::get,
                       std::string("/rest/v1/programmes?select=") + kSyncColumns +
                           "&organisation_id=eq." + workspace_,
                       "", tokens_[who]);
    // An ASSERT cannot be used in a function that returns a value, so a failed download is
    // recorded here and yields an empty array.
    EXPECT_EQ(answer.status, 200u) << answer.body;
    return answer.status == 200 ? answer.json().as_array() : json::array();
  }

  // Both filters are needed to reach one programme, as a client_id is unique only within its
  // organisation.
  Answer mark_deleted(const std::string& who, const std::string& client_id) {
    return call(
        verb::patch,
        "/rest/v1/programmes?organisation_id=eq." + workspace_ + "&client_id=eq." + client_id,
        R"({"deleted_at":"2030-03-17T18:00:00.000Z"})", tokens_[who]);
  }

  std::map<std::string, std::string> tokens_;
  std::map<std::string, std::string> ids_;
  std::string workspace_;
};

TEST_F(RestTest, ProgrammesSyncAsTheClientFormsTheRequests) {
  // Sent newest first, so getting prg-a first below shows that the rows were sorted and not
  // returned as they were sent.
  auto uploaded = upload("planner", {row("prg-b", 2000, 2000), row("prg-a", 1000, 1000)});
  EXPECT_EQ(uploaded.status, 201u) << uploaded.body;
  EXPECT_TRUE(uploaded.body.empty());

  auto rows = download("viewer");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(text_of(rows[0], "client_id"), "prg-a") << "by client_created_at";
  const auto& first = rows[0].as_object();
  // Sent as "10:30"; the stored time comes back with its seconds.
  EXPECT_EQ(first.at("start_time"), "10:30:00");
  EXPECT_EQ(first.at("event_date"), "2030-03-17");
  EXPECT_EQ(first.at("client_updated_at").as_int64(), 1000);
  EXPECT_EQ(first.at("items").as_array().at(0).at("title"), "Welcome");
  EXPECT_TRUE(first.at("deleted_at").is_null());
  // created_by is not among the columns asked for, so it must not appear.
  EXPECT_FALSE(first.contains("created_by"));

  // A later edit by the owner replaces the row; the author stays the planner.
  auto edited = row("prg-a", 1000, 3000);
  edited["name"] = "Sunday, edited";
  // Time 3000 is later than the stored 1000, so the owner's edit replaces the row.
  EXPECT_EQ(upload("owner", {edited}).status, 201u);
  rows = download("planner");
  EXPECT_EQ(text_of(rows[0], "name"), "Sunday, edited");
  // The download does not carry the author, so it is read from the database itself.
  EXPECT_EQ(
      owner_value(database_, "select created_by from app.programmes where client_id = 'prg-a'"),
      ids_["planner"]);

  auto deleted = mark_deleted("planner", "prg-a");
  EXPECT_EQ(deleted.status, 204u) << deleted.body;
  // The upload is newer, 4000 against 3000, and says nothing of deleted_at, yet it must not bring
  // the programme back.
  EXPECT_EQ(upload("owner", {row("prg-a", 1000, 4000)}).status, 201u);
  rows = download("viewer");
  EXPECT_FALSE(rows[0].at("deleted_at").is_null()) << "a deleted row stays deleted on re-upload";
}

TEST_F(RestTest, AnOlderUploadNeverOverwritesANewerRow) {
  // Only the update time and the name vary. The key stays the same, so each version aims at one
  // row, and the creation time keeps that row first in the download.
  auto version = [&](std::int64_t updated, const std::string& name) {
    auto changed = row("prg-a", 1000, updated);
    changed["name"] = name;
    return changed;
  };
  ASSERT_EQ(upload("planner", {version(1000, "first")}).status, 201u);
  ASSERT_EQ(upload("planner", {version(3000, "newest")}).status, 201u);
  // A window that was offline uploads its older edit, and one at the same time: both answered
  // as any upload, neither changes the row.
  for (auto stale : {version(2000, "older"), version(3000, "same time")}) {
    // prg-b travels with the stale row to show that only the stale one is passed over. On the
    // second round prg-b itself comes again with an equal time and still makes one row.
    auto answer = upload("owner", {stale, row("prg-b", 5000, 5000)});
    EXPECT_EQ(answer.status, 201u) << answer.body;
    EXPECT_TRUE(answer.body.empty());
  }
  auto rows = download("viewer");
  ASSERT_EQ(rows.size(), 2u) << "the new row of the same batch is added";
  EXPECT_EQ(text_of(rows[0], "name"), "newest");
  // The time is checked as well as the name, so a stale upload can change neither.
  EXPECT_EQ(rows[0].at("client_updated_at").as_int64(), 3000);

  // Marking it deleted is no upload: it needs no later time.
  EXPECT_EQ(mark_deleted("planner", "prg-a").status, 204u);
  EXPECT_FALSE(download("viewer")[0].at("deleted_at").is_null());
}

TEST_F(RestTest, OneBadRowRefusesTheWholeBatch) {
  auto bad = row("prg-bad", 3000, 3000);
  bad["event_date"] = "the seventeenth";
  // The good row comes first and would be stored if rows were kept one by one; the empty download
  // shows that the batch stands or falls as a whole.
  auto answer = upload("planner", {row("prg-good", 1000, 1000), bad});
  EXPECT_EQ(answer.status, 400u) << answer.body;
  EXPECT_FALSE(text_of(answer.json(), "message").empty());
  EXPECT_TRUE(download("planner").empty());
}

TEST_F(RestTest, TheDatabaseRefusesWhatARoleMayNotDo) {
  auto viewer_upload = upload("viewer", {row("prg-v", 1000, 1000)});
  EXPECT_EQ(viewer_upload.status, 403u);
  EXPECT_EQ(text_of(viewer_upload.json(), "message"), "You do not have permission to do that.");

  const std::string rename_target = "/rest/v1/organisations?id=eq." + workspace_;
  // A rename by someone who may not do it is no error: the update finds no row the planner may
  // change and answers 200 with an empty list. return=representation is what makes this visible,
  // so a client must look at the rows and not only at the status.
  auto planner_rename = call(verb::patch, rename_target, R"({"name":"Planner's"})",
                             tokens_["planner"], {{"prefer", "return=representation"}});
  EXPECT_EQ(planner_rename.status, 200u);
  EXPECT_EQ(planner_rename.body, "[]");

  auto owner_rename = call(verb::patch, rename_target, R"({"name":"Grace Chapel"})",
                           tokens_["owner"], {{"prefer", "return=representation"}});
  ASSERT_EQ(owner_rename.status, 200u) << owner_rename.body;
  EXPECT_EQ(text_of(owner_rename.json().as_array().at(0), "id"), workspace_);
  EXPECT_EQ(text_of(owner_rename.json().as_array().at(0), "name"), "Grace Chapel");

  // The owner may rename, so this refusal comes from the one-character name and not from the role.
  auto too_short = call(verb::patch, rename_target, R"({"name":"G"})", tokens_["owner"],
                        {{"prefer", "return=representation"}});
  EXPECT_EQ(too_short.status, 400u);

  EXPECT_EQ(mark_deleted("viewer", "prg-v").status, 204u);  // nothing it may change: no rows
}

TEST_F(RestTest, TheMembershipRowJoinsTheWorkspaceName) {
  // organisations(name) asks for the related workspace inside the membership row. It comes back as
  // a nested object under "organisations", not as a column of its own.
  auto answer =
      call(verb::get,
           "/rest/v1/organisation_members?select=organisation_id%2Crole%2Corganisations(name)"
           "&user_id=eq." +
               ids_["planner"] + "&limit=1",
           "", tokens_["planner"], {{"accept", "application/json"}});
  ASSERT_EQ(answer.status, 200u) << answer.body;
  auto rows = answer.json().as_array();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(text_of(rows[0], "organisation_id"), workspace_);
  EXPECT_EQ(text_of(rows[0], "role"), "planner");
  EXPECT_EQ(text_of(rows[0].at("organisations"), "name"), "Grace Church");
}

TEST_F(RestTest, OtherFormsAreRefused) {
  // Unknown tables and procedures give 404, a method the table does not take gives 405, and a
  // known target with an unreadable filter, column, order, limit or body gives 400. A PATCH
  // without a filter is among the 400s, so a request cannot change every row by leaving it out.
  struct Case {
    verb method;
    std::string target;
    std::string body;
    unsigned status;
  } cases[] = {
      {verb::get, "/rest/v1/users", "", 404},
      {verb::post, "/rest/v1/rpc/drop_everything", "{}", 404},
      {verb::get, "/rest/v1/programmes?organisation_id=gt.1", "", 400},
      {verb::get, "/rest/v1/programmes?select=password_hash", "", 400},
      {verb::get, "/rest/v1/programmes?limit=many", "", 400},
      {verb::get, "/rest/v1/programmes?order=name", "", 400},
      {verb::get, "/rest/v1/programmes?organisation_id=eq.not-a-uuid", "", 400},
      {verb::patch, "/rest/v1/programmes", R"({"deleted_at":null})", 400},
      {verb::patch, "/rest/v1/programmes?client_id=eq.x", R"({"created_by":null})", 400},
      {verb::post, "/rest/v1/programmes", "[1]", 400},
      {verb::post, "/rest/v1/programmes", "{not json", 400},
      {verb::post, "/rest/v1/rpc/list_my_organisations", R"({"extra":1})", 400},
      {verb::delete_, "/rest/v1/programmes?client_id=eq.x", "", 405},
      {verb::get, "/rest/v1/Programmes;drop", "", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Sent as the owner, so that the form of the request is refused and not the role.
    auto answer = call(c.method, c.target, c.body, tokens_["owner"]);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    EXPECT_FALSE(text_of(answer.json(), "message").empty());
  }
  // The same target with no token at all: the missing sign-in is answered with 401.
  EXPECT_EQ(call(verb::get, "/rest/v1/programmes", "").status, 401u) << "no bearer token";
}

}  // namespace
}  // namespace koravent::accounts::testing
