/*
 * Turns a host, a port and a path into the URL of a plain HTTP request, or into a fixed sentence
 * saying which of them was refused. The checks look at text alone: no name is resolved and no
 * connection is tried. The URL is joined only after all three have passed.
 */
#include "propresenter/propresenter_address.h"

namespace koravent::propresenter {
namespace {

constexpr std::size_t kMaxHostBytes = 253;
constexpr std::string_view kMacrosPath = "/v1/macros";
constexpr std::string_view kTriggerStart = "/v1/macro/";
constexpr std::string_view kTriggerEnd = "/trigger";

bool is_space(char c) {
  // Does not depend on the locale and is defined for negative char values, unlike std::isspace.
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool host_characters(std::string_view text) {
  // Empty text passes, so a caller has to rule that out itself.
  for (char c : text) {
    if (!is_alnum(c) && c != '.' && c != ':' && c != '-' && c != '_') return false;
  }
  return true;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

Result<std::string> checked_host(std::string_view host) {
  const auto text = trimmed(host);
  // Measured after trimming, so surrounding spaces do not count towards the limit.
  if (text.empty() || text.size() > kMaxHostBytes) return fail(std::string(kInvalidHostText));
  if (host_characters(text)) return std::string(text);
  // An IPv6 literal the operator already bracketed is used as it is.
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
    const auto inner = text.substr(1, text.size() - 2);
    // The colon is required: "[::1]" passes, "[host]" does not.
    if (inner.find(':') != std::string_view::npos && host_characters(inner)) {
      return std::string(text);
    }
  }
  return fail(std::string(kInvalidHostText));
}

bool valid_port(std::uint16_t port) {
  // The type already caps the port at 65535, which leaves zero as the one value to refuse.
  return port != 0;
}

bool supported_path(std::string_view path) {
  const bool macros = path == kMacrosPath;
  const bool trigger = path.size() > kTriggerStart.size() && path.starts_with(kTriggerStart) &&
                       path.ends_with(kTriggerEnd);
  if (!macros && !trigger) return false;
  return path.find("..") == std::string_view::npos && path.find('?') == std::string_view::npos &&
         path.find('#') == std::string_view::npos;
}

std::string encoded_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url;
  url.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    const bool unreserved = is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    // An existing escape is kept, so "%20" does not become "%2520", while the lone sign in "100%"
    // becomes "%25". The length test keeps the look ahead inside the path.
    const bool escape =
        c == '%' && i + 2 < path.size() && is_hex(path[i + 1]) && is_hex(path[i + 2]);
    if (unreserved || c == '/' || escape) {
      url.push_back(c);
      continue;
    }
    // Unsigned, so that a byte above 0x7F cannot give a negative index: 0xC3 is written "%C3".
    const auto byte = static_cast<unsigned char>(c);
    url.push_back('%');
    url.push_back(kHex[byte >> 4]);
    url.push_back(kHex[byte & 0x0F]);
  }
  return url;
}

Result<std::string> propresenter_url(std::string_view host, std::uint16_t port,
                                     std::string_view path) {
  auto checked = checked_host(host);
  if (!checked) return checked;
  if (!valid_port(port)) return fail(std::string(kInvalidPortText));
  if (!supported_path(path)) return fail(std::string(kUnsupportedPathText));

  std::string address = std::move(checked).value();
  if (address.find(':') != std::string::npos && !address.starts_with('[')) {
    address = "[" + address + "]";
  }
  return "http://" + address + ":" + std::to_string(port) + encoded_path(path);
}

}  // namespace koravent::propresenter
