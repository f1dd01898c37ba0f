// Which address a request counts as, behind the proxies a service trusts.
#include "server/trusted_proxies.h"

#include <gtest/gtest.h>

#include "services/service_common/listener_options.h"

namespace koravent::services {
namespace {

namespace ip = boost::asio::ip;
using server::TrustedProxies;

TEST(TrustedProxies, TheClientIsTheRightMostForwardedAddressThatIsNotTrusted) {
  // One network of each kind: an IPv4 range, a single address and an IPv6 range. 2001:db9:: lies
  // just outside the last, so it can stand for a client in the cases.
  auto proxies = TrustedProxies::parse({"10.0.0.0/8", "192.0.2.7", "2001:db8::/32"});
  ASSERT_TRUE(proxies.ok()) << proxies.error();
  // Each element of forwarded_for is the value of one header field, which may itself be a
  // comma-separated list; the fields are in the order they came.
  struct Case {
    const char* name;
    const char* peer;
    std::vector<std::string_view> forwarded_for;
    const char* client;
  };
  const std::vector<Case> cases = {
      {"an untrusted peer's claim is ignored", "198.51.100.1", {"203.0.113.5"}, "198.51.100.1"},
      {"a trusted peer without the header", "10.1.2.3", {}, "10.1.2.3"},
      {"one hop", "10.1.2.3", {"203.0.113.5"}, "203.0.113.5"},
      {"the client's own claims left of it do not count",
       "10.1.2.3",
       {"1.1.1.1, 203.0.113.5"},
       "203.0.113.5"},
      {"trusted hops on the right are skipped",
       "10.1.2.3",
       {"1.1.1.1, 203.0.113.5, 10.9.9.9", "192.0.2.7"},
       "203.0.113.5"},
      {"only trusted hops: the left-most", "10.1.2.3", {"10.0.0.9, 192.0.2.7"}, "10.0.0.9"},
      {"garbage stops the walk at the last address read",
       "10.1.2.3",
       {"203.0.113.5, not-an-address, 10.0.0.9"},
       "10.0.0.9"},
      {"an IPv6 client in brackets", "2001:db8::1", {"[2001:db9::5]"}, "2001:db9::5"},
      {"an IPv4-mapped peer counts as IPv4", "::ffff:10.0.0.1", {"203.0.113.5"}, "203.0.113.5"},
      {"empty entries are skipped", "10.1.2.3", {"203.0.113.5, ,"}, "203.0.113.5"},
      {"an IPv4 client with its port", "10.1.2.3", {"203.0.113.7:5123"}, "203.0.113.7"},
      {"an IPv6 client in brackets with its port",
       "10.1.2.3",
       {"[2001:db9::1]:443"},
       "2001:db9::1"},
      {"a bare IPv6 client", "10.1.2.3", {"2001:db9::5"}, "2001:db9::5"},
      {"an IPv4-mapped client in brackets with its port",
       "10.1.2.3",
       {"[::ffff:203.0.113.9]:80"},
       "203.0.113.9"},
      {"trusted hops with ports are skipped",
       "10.1.2.3",
       {"203.0.113.7:5123, 10.0.0.9:80, [2001:db8::7]:8443"},
       "203.0.113.7"},
      {"a port past 65535 is unreadable", "10.1.2.3", {"203.0.113.7:65536"}, "10.1.2.3"},
      {"a port that is no number is unreadable", "10.1.2.3", {"203.0.113.7:http"}, "10.1.2.3"},
      {"an empty port is unreadable", "10.1.2.3", {"[2001:db9::1]:"}, "10.1.2.3"},
      {"brackets hold IPv6 only", "10.1.2.3", {"[203.0.113.7]:80"}, "10.1.2.3"},
      {"an unclosed bracket is unreadable", "10.1.2.3", {"[2001:db9::1:443"}, "10.1.2.3"},
  };
  for (const auto& c : cases) {
    // Compared as text, so an IPv4-mapped address must come out in its plain IPv4 form, and
    // neither port nor brackets may remain.
    EXPECT_EQ(proxies.value().client_address(ip::make_address(c.peer), c.forwarded_for).to_string(),
              c.client)
        << c.name;
  }
}

TEST(TrustedProxies, NetworksMustBeAddressesOrCidr) {
  for (const char* good : {"127.0.0.1", "10.0.0.0/8", "::1", "fd00::/8"}) {
    EXPECT_TRUE(TrustedProxies::parse({good}).ok()) << good;
  }
  // The prefixes 33 and 129 are one past the longest for IPv4 and IPv6. A slash needs a number
  // after it, and a host name is refused, not looked up.
  for (const char* bad : {"", "10.0.0.0/33", "example.org", "10.0.0.0/", "::1/129"}) {
    EXPECT_FALSE(TrustedProxies::parse({bad}).ok()) << bad;
  }
  // No networks at all is a valid setting: it parses to an empty set, unlike the empty string
  // above.
  EXPECT_TRUE(TrustedProxies::parse({}).value().empty());
}

TEST(TrustedProxies, GivenAsRepeatedFlagsOrAsAListInTheEnvironment) {
  const auto flags_of_listener = listener_flags("0");
  // Mixes the two ways to write a flag, value apart and value after "=", and both must be kept.
  // The null lookup leaves the environment out of it.
  auto flags = ServiceOptions::read({"--trusted-proxy", "10.0.0.1", "--trusted-proxy=::1"},
                                    flags_of_listener, "KORAVENT_TEST_", nullptr);
  ASSERT_TRUE(flags.ok()) << flags.error();
  auto from_flags = read_listener_options(flags.value());
  ASSERT_TRUE(from_flags.ok());
  EXPECT_TRUE(from_flags.value().trusted_proxies.trusts(ip::make_address("10.0.0.1")));
  EXPECT_TRUE(from_flags.value().trusted_proxies.trusts(ip::make_address("::1")));
  // An address without a prefix length trusts that one address and not its neighbour.
  EXPECT_FALSE(from_flags.value().trusted_proxies.trusts(ip::make_address("10.0.0.2")));

  // The variable's name is the prefix followed by the flag in capitals, with its hyphen as an
  // underscore. One variable holds the whole list, and the blanks after the comma and at the end
  // must not become part of an address. Any other name counts as unset.
  const EnvLookup environment = [](const std::string& name) -> std::optional<std::string> {
    if (name == "KORAVENT_TEST_TRUSTED_PROXY") return "10.0.0.0/8, 192.0.2.7 ";
    return std::nullopt;
  };
  auto listed = ServiceOptions::read({}, flags_of_listener, "KORAVENT_TEST_", environment);
  auto from_environment = read_listener_options(listed.value());
  ASSERT_TRUE(from_environment.ok()) << from_environment.error();
  EXPECT_TRUE(from_environment.value().trusted_proxies.trusts(ip::make_address("10.200.0.1")));
  EXPECT_TRUE(from_environment.value().trusted_proxies.trusts(ip::make_address("192.0.2.7")));

  // Other flags stay single.
  EXPECT_FALSE(ServiceOptions::read({"--port", "1", "--port", "2"}, {{"port", "N", "", "its port"}},
                                    "KORAVENT_TEST_", nullptr)
                   .ok());
}

}  // namespace
}  // namespace koravent::services
