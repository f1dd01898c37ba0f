/*
 * Turns a relay address into the URL for creating rooms, or into one of two fixed error texts. The
 * address is parsed and normalised before its scheme and host are tested, because the host is
 * compared with lower-case text, and its path is replaced last.
 */
#include "lan_room/relay_address.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "lan_room/cloud_room_texts.h"
#include "server/unicode_text.h"

namespace koravent::lan_room {
namespace {

namespace urls = boost::urls;

// Host names and the scheme are compared after normalising, which lower-cases them.
bool is_loopback_host(const urls::url& address) {
  switch (address.host_type()) {
    case urls::host_type::name:
      return address.encoded_host() == "localhost";
    case urls::host_type::ipv4:
      return address.host_ipv4_address() == urls::ipv4_address::loopback();
    case urls::host_type::ipv6:
      return address.host_ipv6_address() == urls::ipv6_address::loopback();
    default:
      return false;
  }
}

}  // namespace

Result<std::string> relay_rooms_url(std::string_view relay_url) {
  const auto parsed = urls::parse_uri(server::trim_unicode_white_space(relay_url));
  if (!parsed) return fail(std::string(kInvalidRelayUrl));
  urls::url address(*parsed);
  address.normalize_scheme();
  address.normalize_authority();

  const bool https = address.scheme_id() == urls::scheme::https;
  const bool http = address.scheme_id() == urls::scheme::http;
  // The scheme is tested before the host, so an http address without a host gets the https text,
  // not the invalid-address one.
  if (!https && !(http && is_loopback_host(address))) return fail(std::string(kRelayNeedsHttps));

  // A request needs a host to go to.
  if (!address.has_authority() || address.encoded_host().empty()) {
    return fail(std::string(kInvalidRelayUrl));
  }
  // The reference starts with a slash, so it replaces the path instead of extending it: /app?x=1
  // becomes /v1/rooms, not /app/v1/rooms.
  if (!address.resolve(urls::url_view("/v1/rooms"))) return fail(std::string(kInvalidRelayUrl));
  return std::string(address.buffer());
}

}  // namespace koravent::lan_room
