#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/environment.h"
#include "common/result.h"

namespace koravent::services {

// The command line of a service: `--name value` or `--name=value`, each name at most once and
// known in advance; a name not given falls back to the environment variable
// <prefix><NAME in upper case, '-' as '_'>.
class ServiceOptions {
 public:
  static Result<ServiceOptions> read(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& known_names,
                                     std::string environment_prefix, EnvLookup environment);

  std::optional<std::string> text(const std::string& name) const;
  Result<long long> number(const std::string& name, long long fallback, long long least,
                           long long most) const;
  bool flag(const std::string& name) const;  // "1", "true", "on", "yes"

 private:
  std::map<std::string, std::string> given_;
  std::string prefix_;
  EnvLookup environment_;
};

}  // namespace koravent::services
