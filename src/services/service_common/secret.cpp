#include "services/service_common/secret.h"

#include "base/read_file.h"

namespace koravent::services {
namespace {

// The secret as given: the environment's value, else the file's content without a line end.
Result<std::string> given_secret(const std::optional<std::string>& from_environment,
                                 const std::optional<std::string>& file_path) {
  if (from_environment && !from_environment->empty()) return *from_environment;
  if (!file_path || file_path->empty()) {
    return fail("No signing secret: set it in the environment or name a secret file.");
  }
  auto content = read_whole_file(*file_path);
  if (!content) return fail("The secret file could not be read.");
  while (!content->empty() && (content->back() == '\n' || content->back() == '\r')) {
    content->pop_back();
  }
  return std::move(*content);
}

}  // namespace

Result<std::string> load_secret(const std::optional<std::string>& from_environment,
                                const std::optional<std::string>& file_path) {
  // One result returned whole on every path: moving out a string already known to be long
  // makes GCC 12 warn of a copy past its inline buffer (-Warray-bounds) that cannot happen.
  auto secret = given_secret(from_environment, file_path);
  if (secret && secret.value().size() < kSecretLeast) {
    secret = fail("The signing secret must be at least 32 bytes.");
  }
  return secret;
}

}  // namespace koravent::services
