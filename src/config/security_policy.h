#pragma once

#include <string>
#include <string_view>

#include "config/asset_table.h"

namespace koravent::config {

// The policy every embedded document runs under, before script hashes are added. It admits
// media from data: and blob: addresses too: without that, background and intro videos are
// refused.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost https: ws: wss:; "
    "font-src 'self'; img-src 'self' asset: http://asset.localhost data: blob:; "
    "media-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; script-src 'self'; "
    "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'self'";

// The policy sent with one document: every script file's hash and the hashes of that
// document's own inline scripts are added to its script-src directive.
std::string policy_for_document(const AssetTable& table, std::string_view document_path);

}  // namespace koravent::config
