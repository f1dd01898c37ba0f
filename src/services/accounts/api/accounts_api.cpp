/*
 * Takes a request through a fixed order of checks to the routes that answer it. Preflights and the
 * pages of mailed links are answered first, without the public key; everything else must carry the
 * key before its path is looked at. The auth and REST handlers share one context, which the
 * constructor fills and the checks on a header read too.
 */
#include "services/accounts/api/accounts_api.h"

#include "services/accounts/auth/auth_routes.h"
#include "services/accounts/pages/account_pages.h"
#include "services/accounts/rest/rest_routes.h"
#include "services/service_common/cors.h"

namespace koravent::accounts {

namespace http = boost::beast::http;
using server::HttpRequest;
using server::HttpResponse;

AccountsApi::AccountsApi(AccountsSettings settings, std::shared_ptr<PgPool> pool)
    : context_{std::move(settings), std::move(pool), nullptr} {
  // Reads the cost from context_, since the settings parameter has already been moved from.
  context_.passwords = std::make_shared<const Passwords>(context_.settings.password_cost);
}

HttpResponse AccountsApi::handle(HttpRequest& request, const std::string& client) const {
  if (services::is_preflight(request)) return services::preflight_response(request);
  const std::string_view target = request.target();
  if (is_account_page(target)) return handle_account_page(context_, request, client);
  const bool is_auth = target.substr(0, kAuthPrefix.size()) == kAuthPrefix;
  HttpResponse response;
  if (auto refused = key_refusal(context_, request)) {
    response = std::move(*refused);
  } else if (is_auth) {
    response = handle_auth(context_, request, client);
  } else if (is_rest(request)) {
    response = handle_rest(context_, request);
  } else {
    response = rest_refusal(404, "Not found");
  }
  // Refusals pass through here as well as answers: without these headers a browser would keep a
  // 401 or 404 from a page of another origin.
  services::add_cors_headers(request, response);
  return response;
}

std::variant<BodyAllowance, HttpResponse> AccountsApi::judge_header(
    const HttpRequest& header) const {
  return accounts::judge_header(context_, header);
}

std::optional<HttpResponse> AccountsApi::ended_session_refusal(const HttpRequest& header) const {
  return accounts::ended_session_refusal(context_, header);
}

}  // namespace koravent::accounts
