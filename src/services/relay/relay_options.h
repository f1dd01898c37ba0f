#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/result.h"
#include "server/tls_context.h"
#include "server/trusted_proxies.h"
#include "services/service_common/service_program.h"

namespace koravent::relay {

using server::TlsFiles;

// What the relay listens on, where its links point, whom it asks about accounts, and its
// limits.
struct RelayOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 47322;
  // The start of every link it hands out, without a trailing slash. Without --public-url, the
  // relay's own port on 127.0.0.1 (loopback_public_url).
  std::string public_url = "http://127.0.0.1:47322";
  // False when the public URL was not given: a relay on port 0 then names the port it took.
  bool public_url_given = false;
  std::string accounts_url = "http://127.0.0.1:47321";
  std::string accounts_public_key;
  std::string issuer = "koravent-accounts";
  std::string audience = "authenticated";
  std::string secret;
  std::optional<TlsFiles> tls;
  // Peers whose word on the client counts (--trusted-proxy; see TrustedProxies): their
  // connections count for the client they name once a request's header is read.
  server::TrustedProxies trusted_proxies;
  std::size_t sockets_per_address = 1'000;
  // Every socket and connection; viewers take at most this less kept_from_viewers(), viewers
  // and team sockets together this less kept_for_operators().
  std::size_t sockets = 20'000;
  // Viewer sockets of one client address, over all rooms.
  std::size_t viewers_per_address = 100;
  // Team (Coordinator, Event Lead) sockets of one account's rooms.
  std::size_t team_sockets_per_account = 256;
  // Bytes waiting to be written to sockets, over all rooms (room::BacklogLedger).
  std::size_t queued_bytes = 256 * 1024 * 1024;
  std::size_t rooms_per_account = 32;
  // Rooms that have not ended, of every account.
  std::size_t rooms = 10'000;
};

// The relay's flags, each also readable from KORAVENT_RELAY_<FLAG>; the signing secret only
// from KORAVENT_RELAY_JWT_SECRET or the file named by --secret-file (a command line is visible
// to every user of the machine). A plain-http public address must name 127.0.0.1: browsers
// take `ws:` links only from there; a relay serving TLS hands out https links only; a relay
// listening beyond loopback must be told its public address.
// The links' start of a relay on 127.0.0.1 at `port`: https when it serves TLS.
std::string loopback_public_url(bool tls, unsigned short port);

// The relay's name, what it is, and every flag it takes, as it reads them and as --help lists
// them.
const services::ServiceProgram& relay_program();

Result<RelayOptions> read_relay_options(const std::vector<std::string>& arguments,
                                        const EnvLookup& environment);

}  // namespace koravent::relay
