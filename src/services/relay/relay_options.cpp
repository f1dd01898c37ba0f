/*
 * Turns the relay's command line and environment into one checked RelayOptions, or the first error
 * met. The flag tables feed relay_program(), by which the arguments are parsed; read_relay_options
 * then takes the values over in groups: listener, public URL, account service, limits, secret. The
 * listener has to come first, because the public URL is judged by the listen address and by
 * whether TLS is served.
 */
#include "services/relay/relay_options.h"

#include <boost/asio/ip/address.hpp>
#include <boost/url/parse.hpp>

#include "services/service_common/listener_options.h"
#include "services/service_common/secret.h"
#include "services/service_common/service_options.h"

namespace koravent::relay {
namespace {

using Use = services::Flag::Use;

// The default port as text; RelayOptions::port starts with the same number, so the two change
// together.
const std::vector<services::Flag> kListenerFlags = services::listener_flags("47322");

// read_relay_options writes these defaults over the member initialisers of RelayOptions, which
// repeat the same values: a default changed here needs the same change there.
const std::vector<services::Flag> kFlags{
    {"public-url", "URL", "",
     "start of its links; without it http://127.0.0.1:<port> (plain http only on 127.0.0.1)"},
    {"accounts-url", "URL", "http://127.0.0.1:47321",
     "the account service that vouches for sessions and roles"},
    {"accounts-public-key", "KEY", "", "the account service's public key, its apikey",
     Use::required},
    {"secret-file", "FILE", "",
     "file holding the signing secret it shares with the account service; else "
     "KORAVENT_RELAY_JWT_SECRET"},
    {"issuer", "TEXT", "koravent-accounts", "iss the account service's tokens carry"},
    {"audience", "TEXT", "authenticated", "aud the account service's tokens carry"},
    {"max-sockets", "N", "20000",
     "sockets and connections in all; viewers get all but a tenth, viewers and team links all "
     "but a twentieth"},
    {"max-sockets-per-address", "N", "1000", "sockets of one client address"},
    {"max-viewers-per-address", "N", "100", "viewer sockets of one client address, in all rooms"},
    {"max-team-sockets-per-account", "N", "256", "team link sockets of one account's rooms"},
    {"max-queued-mib", "N", "256", "MiB waiting to be written to sockets, over all rooms"},
    {"max-rooms-per-account", "N", "32", "rooms of one account, each until it ends"},
    {"max-rooms", "N", "10000", "rooms that have not ended, of every account"}};

// An http(s) address without query or fragment; the path's trailing slash dropped.
Result<std::string> base_url(const std::string& flag, const std::string& text) {
  const auto parsed = boost::urls::parse_absolute_uri(text);
  const auto refuse = [&] {
    return fail("--" + flag + " takes an http or https address without query or fragment");
  };
  if (!parsed) return refuse();
  const auto scheme = parsed->scheme();
  if ((scheme != "http" && scheme != "https") || parsed->has_query() || parsed->has_fragment() ||
      parsed->encoded_host().empty()) {
    return refuse();
  }
  // The copy is needed because the parse result only refers to `text`. All trailing slashes go, so
  // a path of /a// becomes /a; the host, checked above, stops the loop at the latest.
  std::string url(parsed->buffer());
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// The bounds refuse 0, so no limit can be switched off with it, and they keep a negative number
// from wrapping in the cast to an unsigned type.
Result<std::size_t> count(const services::ServiceOptions& options, const std::string& name) {
  auto value = options.number(name, 1, 1'000'000);
  if (!value.ok()) return fail(value.error());
  return static_cast<std::size_t>(value.value());
}

}  // namespace

std::string loopback_public_url(bool tls, unsigned short port) {
  return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
}

const services::ServiceProgram& relay_program() {
  // Built on the first call and kept until the program ends, so the reference stays valid. That
  // call must come after the two flag vectors above are initialised, so not from another file's
  // static initialiser.
  static const services::ServiceProgram program{
      "koravent-relay",
      "The cloud relay: rooms over the internet, internet display links, team invitations.",
      "KORAVENT_RELAY_", services::joined_flags({kListenerFlags, kFlags})};
  return program;
}

Result<RelayOptions> read_relay_options(const std::vector<std::string>& arguments,
                                        const EnvLookup& environment) {
  auto read = services::read_command_line(relay_program(), arguments, environment);
  if (!read.ok()) return fail(read.error());
  const auto& options = read.value();
  RelayOptions relay;
  auto listener = services::read_listener_options(options);
  if (!listener.ok()) return fail(listener.error());
  relay.address = std::move(listener.value().address);
  relay.port = listener.value().port;
  relay.tls = std::move(listener.value().tls);
  relay.trusted_proxies = std::move(listener.value().trusted_proxies);

  const auto given_url = options.text("public-url");
  relay.public_url_given = given_url.has_value();
  if (given_url) {
    auto public_url = base_url("public-url", *given_url);
    if (!public_url.ok()) return fail(public_url.error());
    relay.public_url = std::move(public_url.value());
    // Dereferenced without a check: base_url has accepted this text and dropped nothing but
    // trailing slashes, so it parses again.
    const auto link_base = boost::urls::parse_absolute_uri(relay.public_url);
    // The reverse passes: a relay without TLS may hand out https links, as it must when a proxy in
    // front of it holds the certificate.
    if (link_base->scheme() == "http" && relay.tls) {
      return fail("--public-url must be https when the relay serves TLS");
    }
    if (link_base->scheme() == "http" && link_base->encoded_host() != "127.0.0.1") {
      return fail("--public-url over plain http must name 127.0.0.1");
    }
  } else {
    // Without it links name 127.0.0.1, which only works on this machine.
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(relay.address, error);
    if (error || !address.is_loopback()) {
      return fail(
          "--public-url is required when the relay listens beyond loopback: its links start "
          "there.");
    }
    relay.public_url = loopback_public_url(relay.tls.has_value(), relay.port);
  }
  auto accounts_url = base_url("accounts-url", options.value("accounts-url"));
  if (!accounts_url.ok()) return fail(accounts_url.error());
  relay.accounts_url = std::move(accounts_url.value());
  relay.accounts_public_key = options.text("accounts-public-key").value_or("");
  // Catches a key given as empty text as well as one left out.
  if (relay.accounts_public_key.empty()) return fail("--accounts-public-key is required");
  relay.issuer = options.value("issuer");
  relay.audience = options.value("audience");

  auto sockets = count(options, "max-sockets");
  auto per_address = count(options, "max-sockets-per-address");
  auto viewers_per_address = count(options, "max-viewers-per-address");
  auto team_per_account = count(options, "max-team-sockets-per-account");
  auto queued_mib = count(options, "max-queued-mib");
  auto rooms = count(options, "max-rooms-per-account");
  auto relay_rooms = count(options, "max-rooms");
  // All seven are checked before the first value() below, and the earliest failure in this order
  // is the one reported. A new limit has to join this list too.
  for (const auto* value : {&sockets, &per_address, &viewers_per_address, &team_per_account,
                            &queued_mib, &rooms, &relay_rooms}) {
    if (!value->ok()) return fail(value->error());
  }
  relay.sockets = sockets.value();
  relay.sockets_per_address = per_address.value();
  relay.viewers_per_address = viewers_per_address.value();
  relay.team_sockets_per_account = team_per_account.value();
  // The default 256 becomes 268,435,456 bytes. The largest accepted count, 1,000,000, needs a
  // 64-bit size_t to fit.
  relay.queued_bytes = queued_mib.value() * 1024 * 1024;
  relay.rooms_per_account = rooms.value();
  relay.rooms = relay_rooms.value();

  auto secret =
      services::load_secret(environment("KORAVENT_RELAY_JWT_SECRET"), options.text("secret-file"));
  if (!secret.ok()) return fail(secret.error());
  relay.secret = std::move(secret.value());
  return relay;
}

}  // namespace koravent::relay
