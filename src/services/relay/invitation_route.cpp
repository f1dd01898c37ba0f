/*
 * Turns a POST into one account service call and the call's outcome into a JSON answer. The
 * handler checks method, token and body in that order, and the first failure replies at once,
 * without a call. Past the checks, the request, invitation and reply move into the call's
 * callback, where invitation_answer() picks the status and text. Apart from the preflight's, the
 * answers are built by answer(), so refusals go through add_cors_headers() too.
 */
#include "services/relay/invitation_route.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "services/relay/bearer_token.h"
#include "services/relay/invitation_request.h"
#include "services/service_common/cors.h"

namespace koravent::relay {
namespace {

namespace http = boost::beast::http;
namespace json = boost::json;

// Shared by 503 (the call failed) and 502 (an answer came but makes no sense): the reader sees one
// sentence, and the status tells the two apart.
constexpr const char* kUnavailable = "The account service is temporarily unavailable.";

server::HttpResponse answer(const server::HttpRequest& request, unsigned status,
                            json::object body) {
  auto response = server::json_response(status, json::serialize(body), request.version());
  services::add_cors_headers(request, response);
  return response;
}

server::HttpResponse refusal(const server::HttpRequest& request, unsigned status,
                             std::string_view message) {
  return answer(request, status, {{"message", message}});
}

// The service's answer to the invitation, as the settings page reads it.
server::HttpResponse invitation_answer(const server::HttpRequest& request,
                                       const Invitation& invitation,
                                       const Result<AccountServiceAnswer>& outcome) {
  if (!outcome.ok()) return refusal(request, 503, kUnavailable);
  const auto& [status, body] = outcome.value();
  boost::system::error_code error;
  const auto value = json::parse(body, error);
  // Null for a body that is not JSON or not an object. That alone refuses nothing yet: a 409 with
  // a plain-text body keeps its status and gets the fallback sentence. The pointer looks into
  // `value`, which must outlive it.
  const auto* fields = error ? nullptr : value.if_object();
  if (status >= 200 && status < 300) {
    const auto* id = fields == nullptr ? nullptr : fields->if_contains("invitation_id");
    if (id == nullptr || !id->is_string()) return refusal(request, 502, kUnavailable);
    return answer(request, 201,
                  {{"invitationId", id->get_string()},
                   {"email", invitation.email},
                   {"role", invitation.role}});
  }
  // Successes have returned above, so this catches what is neither success nor error: a 302
  // becomes 502, while a 404 goes on with its own status.
  if (status < 400 || status > 599) return refusal(request, 502, kUnavailable);
  const auto* message = fields == nullptr ? nullptr : fields->if_contains("message");
  if (message == nullptr || !message->is_string() || message->get_string().empty()) {
    return refusal(request, status, "The invitation could not be saved.");
  }
  return refusal(request, status, message->get_string());
}

}  // namespace

InvitationHandler make_invitation_handler(CallProcedure call_procedure, const RelayOptions& options,
                                          SystemClock clock) {
  // The option values are captured by value, not through the `options` reference, because the
  // handler is kept and called long after this function returns.
  return [call_procedure = std::move(call_procedure), secret = options.secret,
          issuer = options.issuer, audience = options.audience,
          clock = std::move(clock)](server::HttpRequest request, server::Reply reply) {
    // Must stay ahead of the method and token checks: a browser sends its preflight as OPTIONS and
    // without the Authorization header, so either check would refuse it.
    if (services::is_preflight(request)) return reply(services::preflight_response(request));
    if (request.method() != http::verb::post) {
      auto response = refusal(request, 405, "Invitations are sent with POST.");
      response.set(http::field::allow, "POST, OPTIONS");
      return reply(std::move(response));
    }
    // The clock is read for each request, so a token is judged at the time of its use. The body is
    // read only after this, so a caller without a valid token gets 401 whatever the body holds.
    const auto bearer = verified_bearer(request, {secret, issuer, audience, clock()});
    if (!bearer) return reply(refusal(request, 401, "Sign in to invite someone."));
    auto read = read_invitation(request.body());
    if (const auto* refused = std::get_if<InvitationRefusal>(&read)) {
      return reply(refusal(request, 400, refused->message));
    }
    auto invitation = std::get<Invitation>(std::move(read));
    // Built before the call, which moves the invitation into its callback; the 201 still needs the
    // email and role there.
    json::object arguments{{"target_organisation", invitation.organisation},
                           {"invitee_email", invitation.email},
                           {"invitee_role", invitation.role}};
    call_procedure("create_organisation_invitation", bearer->token, json::serialize(arguments),
                   [request = std::move(request), invitation = std::move(invitation),
                    reply = std::move(reply)](Result<AccountServiceAnswer> outcome) {
                     reply(invitation_answer(request, invitation, outcome));
                   });
  };
}

}  // namespace koravent::relay
