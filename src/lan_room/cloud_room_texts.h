/*
 * Holds the refusal texts as constants, so the code that checks a request and the code that reads
 * the relay's reply share one wording.
 */
#pragma once

#include <string_view>

namespace koravent::lan_room {

// The fixed refusal texts of create_cloud_collaboration_room; they reach the page unchanged.
inline constexpr std::string_view kInvalidRelayUrl = "invalid relay URL";
inline constexpr std::string_view kRelayNeedsHttps = "cloud relay URL must use HTTPS";
inline constexpr std::string_view kInvalidOrganisationId = "invalid organisation id";
inline constexpr std::string_view kInvalidRoomFeature = "invalid room feature";
inline constexpr std::string_view kInvalidCreationKey = "invalid creation key";
// Used when the HTTP client could not be prepared, as opposed to a relay that could not be
// reached.
inline constexpr std::string_view kRelayClientUnprepared =
    "unable to initialise secure relay client";
inline constexpr std::string_view kRelayUnreached = "unable to reach the Koravent relay";
// Covers both a successful status whose body is missing and a body that does not parse as a
// descriptor.
inline constexpr std::string_view kInvalidRoomDescriptor =
    "relay returned an invalid room descriptor";
// Chosen for status 401.
inline constexpr std::string_view kRelaySessionExpired =
    "Your account session has expired. Sign in again to create an internet room.";
// Chosen for status 403.
inline constexpr std::string_view kRelayRoleRefused =
    "Your organisation role cannot create an internet room. Ask an owner or admin for operator "
    "access.";
// Chosen for status 503.
inline constexpr std::string_view kRelayVerificationUnavailable =
    "Account verification is temporarily unavailable. Try again, or use a local room.";
// Leaves its bracket open: refusal_text appends the status, the phrase and the closing bracket.
inline constexpr std::string_view kRelayRefusedPrefix = "relay refused room creation (";

}  // namespace koravent::lan_room
