#pragma once

#include <string_view>

#include "services/accounts/api/api_context.h"

namespace koravent::accounts {

inline constexpr std::string_view kAccountPagesPrefix = "/account/";

// The pages a mailed link opens in a browser (no apikey: a browser sends none): the link page
// (GET shows a form, POST uses the link, so a mail scanner's GET leaves it unused; a sign-up
// link asks for the sign-up's password) and the password-reset page with its script and style.
// `client` is the caller's address, for the sign-in throttle.
bool is_account_page(std::string_view target);
server::HttpResponse handle_account_page(const ApiContext& context,
                                         const server::HttpRequest& request,
                                         const std::string& client);

}  // namespace koravent::accounts
