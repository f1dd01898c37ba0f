#pragma once

#include "services/accounts/api/api_context.h"

namespace koravent::accounts {

// Tables and procedures under /rest/v1/: each request runs in one transaction as the request
// role with its verified claims; the database decides what it may see and change. The
// request's body is taken (moved into the statement).
server::HttpResponse handle_rest(const ApiContext& context, server::HttpRequest& request);

}  // namespace koravent::accounts
