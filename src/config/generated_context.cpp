/*
 * Gathers the build-time constants and a new asset server into one owning value.
 */
#include "config/generated_context.h"

#include "config/identity.h"
#include "config/updater_settings.h"

namespace koravent::config {

GeneratedContext build_generated_context(const AssetTable& table) {
  // The values follow the field order of GeneratedContext; swapped strings would still compile.
  // The server keeps a reference to the table, which must outlive it.
  return GeneratedContext{std::string(kProductName),
                          std::string(kVersion),
                          std::string(kIdentifier),
                          kMainWindow,
                          update_endpoint(),
                          std::string(kUpdatePublicKey),
                          std::make_unique<AssetServer>(table)};
}

}  // namespace koravent::config
