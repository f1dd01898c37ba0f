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
// <prefix><NAME in upper case, '-' as '_'>. A name listed as repeatable may be given more than
// once; its variable then holds a list separated by commas or white space.
class ServiceOptions {
 public:
  static Result<ServiceOptions> read(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& known_names,
                                     std::string environment_prefix, EnvLookup environment,
                                     const std::vector<std::string>& repeatable = {});

  std::optional<std::string> text(const std::string& name) const;
  // Every value of a repeatable name, in the order given.
  std::vector<std::string> texts(const std::string& name) const;
  Result<long long> number(const std::string& name, long long fallback, long long least,
                           long long most) const;
  bool flag(const std::string& name) const;  // "1", "true", "on", "yes"

 private:
  std::optional<std::string> from_environment(const std::string& name) const;

  std::multimap<std::string, std::string> given_;
  std::string prefix_;
  EnvLookup environment_;
};

}  // namespace koravent::services
