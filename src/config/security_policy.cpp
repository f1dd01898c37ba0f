/*
 * Builds a document's policy by splicing script hashes into the fixed policy text.
 */
#include "config/security_policy.h"

namespace koravent::config {

std::string policy_for_document(const AssetTable& table, std::string_view document_path) {
  std::string hashes;
  for (auto hash : table.global_script_hashes) {
    hashes += ' ';
    hashes += hash;
  }
  for (const auto& page : table.page_script_hashes) {
    if (page.page != document_path) continue;
    for (auto hash : page.hashes) {
      hashes += ' ';
      hashes += hash;
    }
  }

  std::string policy(kContentSecurityPolicy);
  constexpr std::string_view directive = "script-src 'self'";
  auto at = policy.find(directive);
  // Each hash brings its own leading space, giving "script-src 'self' 'sha256-...'; object-src".
  // The constant must keep the directive's exact text, which find() locates.
  policy.insert(at + directive.size(), hashes);
  return policy;
}

}  // namespace koravent::config
