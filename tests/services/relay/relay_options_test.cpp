// The relay's start-up settings: defaults, flags and their environment names, refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "services/relay/relay_options.h"
#include "services/service_help_checks.h"

namespace koravent::relay {
namespace {

// Checks how read_relay_options turns flags and environment variables into RelayOptions, and which
// settings it refuses. read() adds the required account key and, unless told otherwise, a valid
// secret, so that a test names only the settings it is about. environment() puts a map in place of
// the process's variables, which keeps the results independent of the machine. The two tests of
// the help text and the program hand relay_program() to checks from service_help_checks.h.
const std::string kSecret(32, 's');

// The returned lookup owns its map, so it may outlive the caller's. A name that is not in the map
// gives nullopt, which is unset and not the same as set to an empty text.
EnvLookup environment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
    if (auto found = values.find(name); found != values.end()) return found->second;
    return std::nullopt;
  };
}

// A map passed as `variables` replaces the default one whole: a test that sets any variable must
// repeat the secret, and `{}` means no secret at all. The account key is already among the flags,
// so a test must not give it again, since a repeated flag is refused.
Result<RelayOptions> read(std::vector<std::string> flags,
                          std::map<std::string, std::string> variables = {
                              {"KORAVENT_RELAY_JWT_SECRET", kSecret}}) {
  flags.insert(flags.begin(), {"--accounts-public-key", "anon-key"});
  return read_relay_options(flags, environment(std::move(variables)));
}

TEST(RelayOptions, DefaultsServeLoopback) {
  const auto options = read({});
  ASSERT_TRUE(options.ok()) << options.error();
  const auto& relay = options.value();
  EXPECT_EQ(relay.address, "127.0.0.1");
  EXPECT_EQ(relay.port, 47322);
  EXPECT_EQ(relay.public_url, "http://127.0.0.1:47322");
  EXPECT_EQ(relay.accounts_url, "http://127.0.0.1:47321");
  EXPECT_EQ(relay.accounts_public_key, "anon-key");
  EXPECT_EQ(relay.secret, kSecret);
  EXPECT_FALSE(relay.tls);
  EXPECT_EQ(relay.sockets, 20'000u);
  EXPECT_EQ(relay.sockets_per_address, 1'000u);
  EXPECT_EQ(relay.viewers_per_address, 100u);
  EXPECT_EQ(relay.team_sockets_per_account, 256u);
  EXPECT_EQ(relay.queued_bytes, 256u * 1024 * 1024);
  EXPECT_EQ(relay.rooms_per_account, 32u);
}

TEST(RelayOptions, FlagsAndTheirEnvironmentNames) {
  // Mixes the ways a setting can arrive: "--flag value", "--flag=value" and environment names. No
  // setting is given both ways here, so the test says nothing about which would win.
  const auto options =
      read({"--port", "0", "--public-url", "https://relay.example.org/", "--tls-certificate",
            "cert.pem", "--tls-key=key.pem", "--max-sockets-per-address", "5"},
           {{"KORAVENT_RELAY_JWT_SECRET", kSecret},
            {"KORAVENT_RELAY_ACCOUNTS_URL", "http://127.0.0.1:9"},
            {"KORAVENT_RELAY_MAX_SOCKETS", "7"},
            {"KORAVENT_RELAY_MAX_VIEWERS_PER_ADDRESS", "3"},
            {"KORAVENT_RELAY_MAX_TEAM_SOCKETS_PER_ACCOUNT", "9"},
            {"KORAVENT_RELAY_MAX_QUEUED_MIB", "64"},
            {"KORAVENT_RELAY_TRUSTED_PROXY", "10.0.0.0/8 192.0.2.7"}});
  ASSERT_TRUE(options.ok()) << options.error();
  const auto& relay = options.value();
  EXPECT_EQ(relay.port, 0);
  // The closing slash is dropped, so a path such as "/join/..." can be appended without doubling
  // it.
  EXPECT_EQ(relay.public_url, "https://relay.example.org");
  EXPECT_EQ(relay.accounts_url, "http://127.0.0.1:9");
  ASSERT_TRUE(relay.tls);
  EXPECT_EQ(relay.tls->certificate, "cert.pem");
  EXPECT_EQ(relay.tls->key, "key.pem");
  EXPECT_EQ(relay.sockets, 7u);
  EXPECT_EQ(relay.sockets_per_address, 5u);
  EXPECT_EQ(relay.viewers_per_address, 3u);
  EXPECT_EQ(relay.team_sockets_per_account, 9u);
  // Given in MiB and kept in bytes: 64 becomes 67,108,864.
  EXPECT_EQ(relay.queued_bytes, 64u * 1024 * 1024);
  EXPECT_TRUE(relay.trusted_proxies.trusts(boost::asio::ip::make_address("10.3.2.1")));
  EXPECT_TRUE(relay.trusted_proxies.trusts(boost::asio::ip::make_address("192.0.2.7")));
  EXPECT_FALSE(relay.trusted_proxies.trusts(boost::asio::ip::make_address("192.0.2.8")));
}

// The derived link base takes its port from --port and its scheme from whether TLS files are set.
TEST(RelayOptions, WithoutAPublicUrlTheLinksNameTheRelaysOwnPort) {
  const struct {
    std::vector<std::string> flags;
    const char* links;
  } cases[] = {
      {{"--port", "5000"}, "http://127.0.0.1:5000"},
      {{"--port", "5000", "--tls-certificate", "c.pem", "--tls-key", "k.pem"},
       "https://127.0.0.1:5000"},
  };
  for (const auto& c : cases) {
    const auto relay = read(c.flags);
    ASSERT_TRUE(relay.ok()) << relay.error();
    EXPECT_EQ(relay.value().public_url, c.links);
    // public_url is filled in either way; this flag alone tells a derived address from one the
    // operator gave.
    EXPECT_FALSE(relay.value().public_url_given);
  }
  EXPECT_TRUE(read({"--public-url", "https://relay.example.org"}).value().public_url_given);
}

// Links name the public address: a relay reached from elsewhere must be told it, as the account
// service must; on loopback its own port serves.
TEST(RelayOptions, BeyondLoopbackThePublicUrlIsRequired) {
  const auto refused = read({"--address", "0.0.0.0"});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "--public-url is required when the relay listens beyond loopback: its links start "
            "there.");
  // Loopback counts in both families, so neither address needs a public URL.
  for (const char* address : {"127.0.0.1", "::1"}) {
    EXPECT_TRUE(read({"--address", address}).ok()) << address;
  }
  const auto given = read({"--address", "0.0.0.0", "--public-url", "https://relay.example.org",
                           "--tls-certificate", "c.pem", "--tls-key", "k.pem"});
  ASSERT_TRUE(given.ok()) << given.error();
  EXPECT_EQ(given.value().public_url, "https://relay.example.org");
}

TEST(RelayOptions, TheSecretComesFromTheEnvironmentOrAFileOnly) {
  // A folder of its own under the test's temporary directory, removed whole at the end.
  const auto folder = std::filesystem::path(::testing::TempDir()) / "relay-secret";
  std::filesystem::create_directories(folder);
  const auto file = folder / "secret";
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is read. It holds 41 bytes, and the secret expected below has 40: the line end is not part of
  // it.
  std::ofstream(file) << std::string(40, 'f') << "\n";

  const auto from_file = read({"--secret-file", file.string()}, {});
  ASSERT_TRUE(from_file.ok()) << from_file.error();
  EXPECT_EQ(from_file.value().secret, std::string(40, 'f'));
  // No file and no variable: there is no built-in secret to fall back on.
  EXPECT_FALSE(read({}, {}).ok());
  // One character short: kSecret, with 32, is accepted throughout these tests.
  EXPECT_FALSE(read({}, {{"KORAVENT_RELAY_JWT_SECRET", std::string(31, 's')}}).ok());
  // The value would be long enough; it is refused because it comes as a flag.
  EXPECT_FALSE(read({"--jwt-secret", kSecret}, {}).ok());
  std::filesystem::remove_all(folder);
}

// Each row goes through read(), which supplies the key and the secret, so the row's own flags are
// what gets refused. Only the refusal is checked, not its sentence: a new row must be valid in
// everything but the point it names, or it passes for another reason. Limits are tried just
// outside the range, such as port 65536 where 65535 is the highest, and 0 for the counts.
TEST(RelayOptions, RefusedSettings) {
  const struct {
    const char* name;
    std::vector<std::string> flags;
  } cases[] = {
      {"plain http elsewhere than 127.0.0.1", {"--public-url", "http://localhost:47322"}},
      {"plain http on a LAN address", {"--public-url", "http://192.168.1.2:47322"}},
      {"a link base with a query", {"--public-url", "https://relay.example.org/?a=1"}},
      {"a websocket scheme", {"--public-url", "ws://127.0.0.1:47322"}},
      {"no address at all", {"--accounts-url", "relay"}},
      {"a certificate without its key", {"--tls-certificate", "cert.pem"}},
      {"a key without its certificate", {"--tls-key", "key.pem"}},
      {"plain http links from a TLS port",
       {"--public-url", "http://127.0.0.1:47322", "--tls-certificate", "c.pem", "--tls-key",
        "k.pem"}},
      {"a port out of range", {"--port", "65536"}},
      {"no sockets", {"--max-sockets", "0"}},
      {"no viewers", {"--max-viewers-per-address", "0"}},
      {"no team sockets", {"--max-team-sockets-per-account", "0"}},
      {"nothing queued", {"--max-queued-mib", "0"}},
      {"listening beyond loopback without a public address", {"--address", "0.0.0.0"}},
      {"listening on a LAN address without a public address", {"--address", "192.168.1.2"}},
      {"listening on every IPv6 address without a public address", {"--address", "::"}},
      {"an unknown flag", {"--region", "eu"}},
      {"a flag twice", {"--port", "1", "--port", "2"}},
      {"a trusted proxy that is no network", {"--trusted-proxy", "proxy.example.org"}},
  };
  for (const auto& c : cases) EXPECT_FALSE(read(c.flags).ok()) << c.name;
  // Calls the reader directly, because read() would add the very key that has to be missing here.
  EXPECT_FALSE(read_relay_options({}, environment({{"KORAVENT_RELAY_JWT_SECRET", kSecret}})).ok())
      << "the account service's key is required";
}

TEST(RelayOptions, TheHelpListsEveryFlagTheRelayReadsOnALineOfItsOwn) {
  koravent::testing::expect_help_lists_what_is_read<RelayOptions>(
      relay_program(), [](const std::vector<std::string>& flags) {
        // The flags go in as the check made them, without the account key read() would add. The
        // secret comes from the environment, as no flag carries its value.
        return read_relay_options(flags, environment({{"KORAVENT_RELAY_JWT_SECRET", kSecret}}));
      });
}

TEST(RelayOptions, TheProgramPrintsItsHelpOrNamesTheMissingFlag) {
  // accounts-public-key is the flag to be named because it is required and has no default.
  koravent::testing::expect_the_program_answers(relay_program(), "accounts-public-key");
}

// Follows one setting through its default, its flag, its environment name and the refused 0.
TEST(RelayOptions, TheRelaysRoomsAreBoundedByMaxRooms) {
  EXPECT_EQ(read({}).value().rooms, 10'000u);
  EXPECT_EQ(read({"--max-rooms", "50"}).value().rooms, 50u);
  EXPECT_EQ(read({}, {{"KORAVENT_RELAY_JWT_SECRET", kSecret}, {"KORAVENT_RELAY_MAX_ROOMS", "7"}})
                .value()
                .rooms,
            7u);
  EXPECT_FALSE(read({"--max-rooms", "0"}).ok());
}

}  // namespace
}  // namespace koravent::relay
