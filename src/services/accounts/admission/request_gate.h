#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "services/accounts/api/api_context.h"

namespace koravent::accounts {

// The largest body the service reads: a whole workspace's programmes go up in one POST, and the
// program's store keeps them in its 5 MB of local storage, which UTF-8 and the rows' own
// fields make at most about twice as large. Only a caller with a live session sends one.
inline constexpr std::size_t kSignedInBodyLimit = 16 * 1024 * 1024;
// What anyone else may send: sign-in, sign-up (its details are bounded far below), recovery,
// the pages of mailed links. A larger body is answered 413 before it is read.
inline constexpr std::size_t kSessionlessBodyLimit = 64 * 1024;

// What a request may send, judged on its header before any byte of its body is read.
struct BodyAllowance {
  std::size_t limit = kSessionlessBodyLimit;
  // Its bearer token verified: it draws on the signed-in share of the body budget, for this
  // account (the token's subject), once the session is known to be live.
  bool signed_in = false;
  std::string account;
};

// Refused on the header: a wrong key, or a table or procedure asked for without a verified
// session token, is answered before its body is read. CORS headers are the caller's to add, as
// for every answer given on a header.
std::variant<BodyAllowance, server::HttpResponse> judge_header(const ApiContext& context,
                                                               const server::HttpRequest& header);

// The refusal of a request without the service's public key; none when it carries it.
std::optional<server::HttpResponse> key_refusal(const ApiContext& context,
                                                const server::HttpRequest& request);

// For a signed-in body: the refusal when the token's session has ended (it verified, but was
// signed out); none when it is live. Blocks on the database.
std::optional<server::HttpResponse> ended_session_refusal(const ApiContext& context,
                                                          const server::HttpRequest& header);

// A request to the REST routes, under /rest/v1/.
bool is_rest(const server::HttpRequest& request);

// A refusal in the form of the request's routes: REST's under /rest/v1/, auth's elsewhere.
server::HttpResponse refusal_for(const server::HttpRequest& request, unsigned status,
                                 const std::string& sentence);

}  // namespace koravent::accounts
