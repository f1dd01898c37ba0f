#pragma once

#include <string_view>

#include "services/accounts/api_context.h"

namespace koravent::accounts {

inline constexpr std::string_view kAccountPagesPrefix = "/account/";

// The pages a mailed link opens in a browser (no apikey: a browser sends none): the link page
// (GET shows a button, POST uses the link, so a mail scanner's GET leaves it unused) and the
// password-reset page with its script and style.
bool is_account_page(std::string_view target);
services::HttpResponse handle_account_page(const ApiContext& context,
                                           const services::HttpRequest& request);

}  // namespace koravent::accounts
