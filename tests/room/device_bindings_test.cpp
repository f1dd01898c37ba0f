#include "room/device_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace koravent::room {
namespace {

// A live connection, as a socket session would be.
class Connection final : public RevocableConnection {
 public:
  void end_after_notice(RoomText) override {}
};

const std::string kMediaLink = "media-link";
const std::string kPastorLink = "pastor-link";
const std::string kObserverLink = "observer-link";

struct Link {
  const std::string& token;
  const char* role;
};
const Link kOperator{kMediaLink, "media"};
const Link kTeam{kPastorLink, "pastor"};
const Link kViewer{kObserverLink, "observer"};

// Whether the id is still kept for its link: another link finds it owned.
bool kept(DeviceBindings& bindings, const std::string& id) {
  return bindings.owned_elsewhere(id, "another-link");
}

// A full table makes room by forgetting the id bound longest ago that nobody holds, a viewer's
// first; a team device's only for the team or the operator, an operator device's only for
// another of the operator's. An id a live connection holds is never forgotten.
TEST(DeviceBindings, AFullTableForgetsTheOldestIdleIdOfTheLowestRankANewcomerMayPushOut) {
  struct Bound {
    std::string id;
    Link link;
    bool held;  // a live connection speaks for it
  };
  const struct {
    const char* name;
    std::vector<Bound> before;  // bound in this order, filling the table
    Link newcomer;
    bool newcomer_bound;
    std::vector<std::string> forgotten;
  } cases[] = {
      {"a viewer pushes out the viewer bound longest ago",
       {{"v1", kViewer, false},
        {"v2", kViewer, false},
        {"t1", kTeam, false},
        {"o1", kOperator, false}},
       kViewer,
       true,
       {"v1"}},
      {"a viewer whose connection is live stays",
       {{"v1", kViewer, true},
        {"v2", kViewer, false},
        {"t1", kTeam, false},
        {"o1", kOperator, false}},
       kViewer,
       true,
       {"v2"}},
      {"a viewer never pushes out the team or the operator",
       {{"t1", kTeam, false},
        {"o1", kOperator, false},
        {"v1", kViewer, true},
        {"t2", kTeam, false}},
       kViewer,
       false,
       {}},
      {"the team pushes out a viewer before one of its own",
       {{"t1", kTeam, false},
        {"v1", kViewer, false},
        {"t2", kTeam, false},
        {"o1", kOperator, false}},
       kTeam,
       true,
       {"v1"}},
      {"the team pushes out its own oldest when no viewer may go, never the operator",
       {{"o1", kOperator, false},
        {"t1", kTeam, false},
        {"v1", kViewer, true},
        {"t2", kTeam, false}},
       kTeam,
       true,
       {"t1"}},
      {"only the operator pushes out the operator's",
       {{"o1", kOperator, false},
        {"o2", kOperator, false},
        {"t1", kTeam, true},
        {"v1", kViewer, true}},
       kOperator,
       true,
       {"o1"}},
  };
  for (const auto& c : cases) {
    DeviceBindings bindings(4);
    std::vector<std::shared_ptr<Connection>> live;
    for (const auto& bound : c.before) {
      auto connection = std::make_shared<Connection>();
      ASSERT_TRUE(bindings.bind(bound.id, bound.link.token, bound.link.role, connection))
          << c.name << " " << bound.id;
      if (bound.held) live.push_back(std::move(connection));
    }
    EXPECT_EQ(bindings.bind("new", c.newcomer.token, c.newcomer.role, nullptr), c.newcomer_bound)
        << c.name;
    EXPECT_EQ(bindings.size(), 4u) << c.name;
    for (const auto& bound : c.before) {
      const bool forgotten =
          std::find(c.forgotten.begin(), c.forgotten.end(), bound.id) != c.forgotten.end();
      EXPECT_EQ(kept(bindings, bound.id), !forgotten) << c.name << " " << bound.id;
    }
  }
}

// Binding an id again counts as its newest use; a connection that ended without unbinding (a
// session that failed) holds nothing.
TEST(DeviceBindings, TheIdBoundLongestAgoGoesFirstAndAGoneConnectionHoldsNothing) {
  {
    DeviceBindings bindings(2);
    ASSERT_TRUE(bindings.bind("v1", kObserverLink, "observer", nullptr));
    ASSERT_TRUE(bindings.bind("v2", kObserverLink, "observer", nullptr));
    ASSERT_TRUE(bindings.bind("v1", kObserverLink, "observer", nullptr));  // used again
    ASSERT_TRUE(bindings.bind("v3", kObserverLink, "observer", nullptr));
    EXPECT_TRUE(kept(bindings, "v1"));
    EXPECT_FALSE(kept(bindings, "v2"));
  }
  {
    DeviceBindings bindings(2);
    auto failed = std::make_shared<Connection>();
    ASSERT_TRUE(bindings.bind("v1", kObserverLink, "observer", failed));
    ASSERT_TRUE(bindings.bind("v2", kObserverLink, "observer", nullptr));
    failed.reset();
    ASSERT_TRUE(bindings.bind("v3", kObserverLink, "observer", nullptr));
    EXPECT_FALSE(kept(bindings, "v1"));
    EXPECT_TRUE(kept(bindings, "v2"));
    // A forgotten viewer id is anyone's again.
    EXPECT_TRUE(bindings.bind("v1", kPastorLink, "pastor", nullptr));
  }
}

}  // namespace
}  // namespace koravent::room
