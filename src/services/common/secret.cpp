/*
 * Picks the signing secret, the environment before the file, and accepts it only from a minimum
 * length on.
 */
#include "services/common/secret.h"

#include "common/read_file.h"

namespace koravent::services {

Result<std::string> load_secret(const std::optional<std::string>& from_environment,
                                const std::optional<std::string>& file_path) {
  std::string secret;
  // An empty value counts as unset, so the file still gets its turn.
  if (from_environment && !from_environment->empty()) {
    secret = *from_environment;
  } else if (file_path && !file_path->empty()) {
    auto content = read_whole_file(*file_path);
    if (!content) return fail("The secret file could not be read.");
    // Text files often end in a line break, which must not become part of the secret.
    secret = std::move(*content);
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
  } else {
    return fail("No signing secret: set it in the environment or name a secret file.");
  }
  if (secret.size() < kSecretLeast) {
    return fail("The signing secret must be at least 32 bytes.");
  }
  return secret;
}

}  // namespace koravent::services
