// propresenter_request against a stand-in ProPresenter on loopback, on a runtime as small as the
// real one.
#include "propresenter/propresenter_request.h"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <boost/json/serialize.hpp>
#include <cstdlib>
#include <future>

#include "desktop_common/runtime.h"
#include "propresenter/stand_in_propresenter.h"

namespace koravent::propresenter {
namespace {

using testing::StandInProPresenter;
namespace ip = boost::asio::ip;

// Well above kTimeout, so a call that runs out its own limit still answers, and a call that never
// answers fails the test instead of hanging it.
constexpr auto kAnswerWait = std::chrono::seconds(20);
// Short, so a stall runs out quickly.
constexpr auto kTimeout = std::chrono::milliseconds(1500);
const std::string kUnreached(kUnreachedText);

// The reply as one text: the JSON of the value, or the refusal.
std::string text_of(const commands::CommandResult& result) {
  return result ? boost::json::serialize(result.value()) : result.error();
}

// Binds a throwaway acceptor to ::1 on a port the system picks; opening alone is not enough, since
// a machine may support IPv6 sockets yet have no ::1 address.
bool has_ipv6_loopback() {
  boost::system::error_code error;
  boost::asio::io_context io;
  ip::tcp::acceptor acceptor(io);
  acceptor.open(ip::tcp::v6(), error);
  if (!error) acceptor.bind({ip::address_v6::loopback(), 0}, error);
  return !error;
}

class ProPresenterRequest : public ::testing::Test {
 protected:
  std::future<std::string> call(const std::string& host, std::uint16_t port,
                                const std::string& path) {
    commands::CallArguments arguments;
    arguments.put("host", host);
    arguments.put("port", port);
    arguments.put("path", path);
    // The reply may come after call() has returned, so the handler shares ownership of the
    // promise. It must be called only once: a second set_value throws.
    auto reply = std::make_shared<std::promise<std::string>>();
    auto answered = reply->get_future();
    body_({}, std::move(arguments), runtime_.executor(),
          [reply](commands::CommandResult result) { reply->set_value(text_of(result)); });
    return answered;
  }

  std::string answer(const std::string& host, std::uint16_t port, const std::string& path) {
    auto reply = call(host, port, path);
    // get() alone would block for good if no reply came; the text "no answer" matches no expected
    // value and so fails the comparison.
    if (reply.wait_for(kAnswerWait) != std::future_status::ready) return "no answer";
    return reply.get();
  }

  StandInProPresenter pro_presenter_{ip::address_v4::loopback()};
  Runtime runtime_{2, {}};
  OutboundHttp outbound_{kOutboundHttpThreads};
  commands::WaitingCommandBody body_ = propresenter_request_command(outbound_, kTimeout);
};

TEST_F(ProPresenterRequest, AnswersWhatProPresenterSaid) {
  struct Case {
    std::string host;
    std::string path;
    std::string expected;
    std::string request_line;
  };
  // Replies are compared as text, so kMacrosBody has to be written just as Boost.JSON serializes
  // it, without extra spaces.
  const std::string macros = R"({"status":200,"body":)" + testing::kMacrosBody + "}";
  // An empty request_line skips that check. The silent row expects kUnreached though its request
  // arrived, while stall and big expect status 200 with a null body: once a status is known, it is
  // kept even if the body is not usable.
  const std::vector<Case> cases{
      {" 127.0.0.1 ", "/v1/macros", macros, "GET /v1/macros HTTP/1.1"},
      {"127.0.0.1", "/v1/macro/missing/trigger", R"({"status":404,"body":{"error":1}})",
       "GET /v1/macro/missing/trigger HTTP/1.1"},
      {"127.0.0.1", "/v1/macro/empty/trigger", R"({"status":200,"body":null})", ""},
      {"127.0.0.1", "/v1/macro/text/trigger", R"({"status":200,"body":null})", ""},
      {"127.0.0.1", "/v1/macro/A1/trigger", R"({"status":204,"body":null})",
       "GET /v1/macro/A1/trigger HTTP/1.1"},
      // Not followed: the one request is the only one.
      {"127.0.0.1", "/v1/macro/moved/trigger", R"({"status":302,"body":null})",
       "GET /v1/macro/moved/trigger HTTP/1.1"},
      {"127.0.0.1", "/v1/macro/silent/trigger", kUnreached, ""},
      {"127.0.0.1", "/v1/macro/stall/trigger", R"({"status":200,"body":null})", ""},
      {"127.0.0.1", "/v1/macro/big/trigger", R"({"status":200,"body":null})", ""},
      {"127.0.0.1", "/v1/macro/a b/trigger", R"({"status":204,"body":null})",
       "GET /v1/macro/a%20b/trigger HTTP/1.1"},
      {"127.0.0.1", "/v1/macro/a%3Fb/trigger", R"({"status":204,"body":null})",
       "GET /v1/macro/a%3Fb/trigger HTTP/1.1"},
      {"127.0.0.1", "/v1/macro/\xC3\xA9/trigger", R"({"status":204,"body":null})",
       "GET /v1/macro/%C3%A9/trigger HTTP/1.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto before = pro_presenter_.request_lines().size();
    EXPECT_EQ(answer(c.host, pro_presenter_.port(), c.path), c.expected);
    const auto lines = pro_presenter_.request_lines();
    ASSERT_EQ(lines.size(), before + 1);
    if (!c.request_line.empty()) {
      EXPECT_EQ(lines.back(), c.request_line);
    }
  }
}

TEST_F(ProPresenterRequest, RefusalsNeverReachTheNetwork) {
  EXPECT_EQ(answer("a b", pro_presenter_.port(), "/v1/macros"),
            "Enter a valid ProPresenter computer address.");
  EXPECT_EQ(answer("127.0.0.1", 0, "/v1/macros"), "Enter a valid ProPresenter API port.");
  EXPECT_EQ(answer("127.0.0.1", pro_presenter_.port(), "/v1/macros?x=1"),
            "That ProPresenter operation is not supported.");
  EXPECT_TRUE(pro_presenter_.request_lines().empty());
}

TEST_F(ProPresenterRequest, AClosedPortIsNotReached) {
  // Taken before stop(), so the number is one that was listening a moment ago, and nothing should
  // accept on it now.
  const auto port = pro_presenter_.port();
  pro_presenter_.stop();
  EXPECT_EQ(answer("127.0.0.1", port, "/v1/macros"), kUnreached);
}

TEST_F(ProPresenterRequest, ReachesIpv6LoopbackWithOrWithoutBrackets) {
  if (!has_ipv6_loopback()) GTEST_SKIP() << "no ::1 on this machine";
  StandInProPresenter v6{ip::address_v6::loopback()};
  for (const std::string host : {"::1", "[::1]"}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(answer(host, v6.port(), "/v1/macro/A1/trigger"), R"({"status":204,"body":null})");
  }
  EXPECT_EQ(v6.request_lines().size(), 2u);
}

// An environment proxy must not see the operator's LAN traffic.
TEST_F(ProPresenterRequest, EnvironmentProxiesSeeNothing) {
  StandInProPresenter proxy{ip::address_v4::loopback()};
  const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
  const char* names[] = {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"};
  const char* exceptions[] = {"no_proxy", "NO_PROXY"};
  std::vector<std::pair<const char*, std::string>> kept;
  // An inherited no_proxy could exempt loopback and let the test pass without proving anything.
  // The values are copied before unsetenv, which may invalidate getenv's pointer.
  for (const char* name : exceptions) {
    if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
    unsetenv(name);
  }
  for (const char* name : names) setenv(name, proxy_url.c_str(), 1);
  const auto macros = answer("127.0.0.1", pro_presenter_.port(), "/v1/macros");
  for (const char* name : names) unsetenv(name);
  for (const auto& [name, value] : kept) setenv(name, value.c_str(), 1);
  EXPECT_TRUE(macros.starts_with(R"({"status":200,)")) << macros;
  EXPECT_TRUE(proxy.request_lines().empty());
  EXPECT_EQ(pro_presenter_.request_lines().size(), 1u);
}

TEST_F(ProPresenterRequest, SilentCallsHoldNoRuntimeThread) {
  // Started first, so the fast call has to overtake it.
  auto silent = call("127.0.0.1", pro_presenter_.port(), "/v1/macro/silent/trigger");
  auto fast = call("127.0.0.1", pro_presenter_.port(), "/v1/macro/A1/trigger");
  ASSERT_EQ(fast.wait_for(kAnswerWait), std::future_status::ready);
  EXPECT_EQ(silent.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the fast call is answered first";
  EXPECT_EQ(fast.get(), R"({"status":204,"body":null})");

  {
    SCOPED_TRACE("with three calls stalled, the runtime still runs a task");
    auto second = call("127.0.0.1", pro_presenter_.port(), "/v1/macro/silent/trigger");
    auto third = call("127.0.0.1", pro_presenter_.port(), "/v1/macro/stall/trigger");
    std::promise<void> ran;
    boost::asio::post(runtime_.executor(), [&ran] { ran.set_value(); });
    ASSERT_EQ(ran.get_future().wait_for(kAnswerWait), std::future_status::ready);
    // The 20 s allowed for the task outlasts the 1.5 s timeout, so its success alone proves
    // little. Polling both calls with a wait of 0 shows they were still pending when it ran.
    EXPECT_EQ(second.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_EQ(third.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    ASSERT_EQ(second.wait_for(kAnswerWait), std::future_status::ready);
    ASSERT_EQ(third.wait_for(kAnswerWait), std::future_status::ready);
  }
  ASSERT_EQ(silent.wait_for(kAnswerWait), std::future_status::ready);
  EXPECT_EQ(silent.get(), kUnreached);
}

TEST(ProPresenterReply, EveryOutcome) {
  using Outcome = HttpAnswer::Outcome;
  EXPECT_EQ(text_of(propresenter_reply({Outcome::Unprepared, 0, std::nullopt})),
            "Koravent could not prepare the ProPresenter connection.");
  EXPECT_EQ(text_of(propresenter_reply({Outcome::Unreached, 0, std::nullopt})), kUnreached);
  // A 500 still counts as an answer and not a refusal. The body text is parsed and serialized
  // again, which drops the space in "[1, 2]".
  EXPECT_EQ(text_of(propresenter_reply({Outcome::Answered, 500, std::string("[1, 2]")})),
            R"({"status":500,"body":[1,2]})");
}

}  // namespace
}  // namespace koravent::propresenter
