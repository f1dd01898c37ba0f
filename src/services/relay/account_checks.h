#pragma once

#include <functional>
#include <string>

#include "server/http_message.h"

namespace koravent::relay {

// What the account service says about the caller's place in a workspace, for a room of it.
enum class OrganisationVerdict {
  Allowed,      // a member with a role that may run rooms
  SignedOut,    // the service refused the token itself (401 or 403): answered 401
  Forbidden,    // no such workspace of the caller's, or only a viewer's role: 403
  Unavailable,  // unreachable, 5xx, 429 or no answer in time: 503
};

// Asks, without blocking the caller's thread, whether the verified token's account may open a
// room of `organisation`; `done` is called once, from any thread.
using OrganisationCheck = std::function<void(std::string token, std::string organisation,
                                             std::function<void(OrganisationVerdict)> done)>;

// What the account service says about the session behind a verified token.
enum class SessionVerdict {
  Live,         // the session goes on
  SignedOut,    // the service refused the token (401 or 403: signed out, revoked): answered 401
  Unavailable,  // unreachable, another refusal, or no answer in time: 503
};

// Asks, without blocking the caller's thread, whether the verified token's session is still
// live; `done` is called once, from any thread.
using SessionCheck =
    std::function<void(std::string token, std::function<void(SessionVerdict)> done)>;

// Answers one request to the invitation route (its preflight included); `reply` is called once,
// from any thread.
using InvitationHandler = std::function<void(server::HttpRequest request, server::Reply reply)>;

}  // namespace koravent::relay
