#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace koravent::propresenter {

inline constexpr std::string_view kInvalidHostText = "Enter a valid ProPresenter computer address.";
inline constexpr std::string_view kInvalidPortText = "Enter a valid ProPresenter API port.";
inline constexpr std::string_view kUnsupportedPathText =
    "That ProPresenter operation is not supported.";

// The host trimmed, when it is a name or address ProPresenter can be reached at: letters, digits,
// ".", ":", "-", "_", at most 253 bytes; or an IPv6 literal in brackets.
Result<std::string> checked_host(std::string_view host);

bool valid_port(std::uint16_t port);

// "/v1/macros" or "/v1/macro/<id>/trigger", with no "..", "?" or "#".
bool supported_path(std::string_view path);

// Every byte that is not unreserved, "/" or part of a valid "%XX", percent-encoded.
std::string encoded_path(std::string_view path);

// The three checks in order, the first failure answering; then the URL of the request.
Result<std::string> propresenter_url(std::string_view host, std::uint16_t port,
                                     std::string_view path);

}  // namespace koravent::propresenter
