/*
 * Decides which address a request is attributed to when proxies stand in between. parse() turns
 * the operator's texts into IPv4 and IPv6 networks, trusts() looks an address up in them, and
 * client_address() walks the forwarded chain from the nearest hop outward until one is not
 * trusted. Addresses are reduced by plain_address() before they are compared, so an IPv4 address
 * matches however it was written.
 */
#include "server/trusted_proxies.h"

#include <optional>

namespace koravent::server {
namespace {

namespace ip = boost::asio::ip;

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // The text holds at least one other character here, so the second search always finds one.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool is_port(std::string_view text) {
  // At most five digits keep the value within 99999, far from overflow; the range check then
  // refuses 65536 and above.
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

std::optional<ip::address> parsed(std::string_view text) {
  boost::system::error_code error;
  const auto address = ip::make_address(text, error);
  if (error) return std::nullopt;
  return address;
}

// One entry of X-Forwarded-For as proxies write it: an address, an IPv4 address with a port
// ("203.0.113.7:5123"), or an IPv6 one, bare or in brackets with or without a port
// ("[2001:db8::1]:443"). None when it is none of these.
std::optional<ip::address> forwarded_address(std::string_view entry) {
  entry = trimmed(entry);
  if (!entry.empty() && entry.front() == '[') {
    const auto close = entry.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const auto after = entry.substr(close + 1);
    // After the bracket comes either nothing or a colon with a valid port.
    if (!after.empty() && (after.front() != ':' || !is_port(after.substr(1)))) return std::nullopt;
    // In "[2001:db8::1]:443" the bracket closes at index 12, so 11 characters from index 1 are the
    // address.
    auto address = parsed(entry.substr(1, close - 1));
    if (!address || !address->is_v6()) return std::nullopt;
    return plain_address(*address);
  }
  // IPv6 text has two colons at least: one colon is an IPv4 address's port.
  const auto colon = entry.find(':');
  // No colon is a bare IPv4 address, two or more a bare IPv6 one; neither carries a port.
  if (colon == std::string_view::npos || entry.find(':', colon + 1) != std::string_view::npos) {
    const auto address = parsed(entry);
    if (!address) return std::nullopt;
    return plain_address(*address);
  }
  if (!is_port(entry.substr(colon + 1))) return std::nullopt;
  auto address = parsed(entry.substr(0, colon));
  if (!address || !address->is_v4()) return std::nullopt;
  return address;
}

}  // namespace

ip::address plain_address(const ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return ip::make_address_v4(ip::v4_mapped, address.to_v6());
  }
  return address;
}

// The first text that does not parse fails the whole list. An empty list is valid and trusts
// nobody.
Result<TrustedProxies> TrustedProxies::parse(const std::vector<std::string>& networks) {
  TrustedProxies proxies;
  for (const auto& text : networks) {
    const auto refuse = [&] {
      return fail("--trusted-proxy takes an address or a network such as 10.0.0.0/8: " + text);
    };
    const bool ranged = text.find('/') != std::string::npos;
    boost::system::error_code error;
    if (text.find(':') == std::string::npos) {
      // A single address becomes a network of one, /32 here and /128 below. `error` is looked at
      // before the result is used.
      const auto network = ranged ? ip::make_network_v4(text, error)
                                  : ip::network_v4(ip::make_address_v4(text, error), 32);
      if (error) return refuse();
      proxies.v4_.push_back(network.canonical());
    } else {
      const auto network = ranged ? ip::make_network_v6(text, error)
                                  : ip::network_v6(ip::make_address_v6(text, error), 128);
      if (error) return refuse();
      proxies.v6_.push_back(network.canonical());
    }
  }
  return proxies;
}

bool TrustedProxies::trusts(const ip::address& address) const {
  const auto plain = plain_address(address);
  if (plain.is_v4()) {
    const ip::network_v4 host(plain.to_v4(), 32);
    for (const auto& network : v4_) {
      // is_subnet_of() is false for networks of equal length, so the comparison is what matches an
      // entry for a single address.
      if (host == network || host.is_subnet_of(network)) return true;
    }
    return false;
  }
  const ip::network_v6 host(plain.to_v6(), 128);
  for (const auto& network : v6_) {
    if (host == network || host.is_subnet_of(network)) return true;
  }
  return false;
}

ip::address TrustedProxies::client_address(
    const ip::address& peer, const std::vector<std::string_view>& forwarded_for) const {
  ip::address client = plain_address(peer);
  // A peer that is not trusted speaks for itself: its header is ignored.
  if (!trusts(client)) return client;
  // Right to left: each trusted hop vouches for the one before it.
  for (auto value = forwarded_for.rbegin(); value != forwarded_for.rend(); ++value) {
    std::string_view list = *value;
    while (true) {
      const auto comma = list.rfind(',');
      const auto entry = comma == std::string_view::npos ? list : list.substr(comma + 1);
      // Empty entries, as in "a,,b", are skipped and do not end the walk.
      if (!trimmed(entry).empty()) {
        const auto address = forwarded_address(entry);
        // An entry that is no address ends the walk at the last trusted hop.
        if (!address) return client;
        client = *address;
        if (!trusts(client)) return client;
      }
      if (comma == std::string_view::npos) break;
      list = list.substr(0, comma);
    }
  }
  // Every hop named was trusted, or none was named: the farthest one reached stands, at least the
  // peer itself.
  return client;
}

}  // namespace koravent::server
