#pragma once

#include <webkit2/webkit2.h>

#include "config/asset_server.h"

namespace koravent::shell {

// Registers the app's page origin koravent://localhost on the web context: secure,
// CORS-enabled, answered from the embedded assets with their media types and, for
// documents, the security policy header.
void register_asset_scheme(WebKitWebContext* context, const config::AssetServer& assets);

}  // namespace koravent::shell
