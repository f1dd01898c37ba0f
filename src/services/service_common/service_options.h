#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/environment.h"
#include "base/result.h"

namespace koravent::services {

// One flag of a service, as the service reads it and as --help shows it: its name without
// "--", the form of its value ("" for a switch), its default value ("" when it has none),
// what it does, and how often it may or must be given.
struct Flag {
  enum class Use { optional, required, repeatable };
  std::string_view name;
  std::string_view value;
  std::string_view fallback;
  std::string_view meaning;
  Use use = Use::optional;
};

// The command line of a service: `--name value` or `--name=value`, each name at most once and
// one of its flags; a name not given falls back to the environment variable
// <prefix><NAME in upper case, '-' as '_'>. A repeatable flag may be given more than once; its
// variable then holds a list separated by commas or white space.
class ServiceOptions {
 public:
  static Result<ServiceOptions> read(const std::vector<std::string>& arguments,
                                     const std::vector<Flag>& flags, std::string environment_prefix,
                                     EnvLookup environment);

  std::optional<std::string> text(const std::string& name) const;
  // The text given, else the flag's default.
  std::string value(const std::string& name) const;
  // Every value of a repeatable name, in the order given.
  std::vector<std::string> texts(const std::string& name) const;
  // The whole number given, else the flag's default.
  Result<long long> number(const std::string& name, long long least, long long most) const;
  bool flag(const std::string& name) const;  // "1", "true", "on", "yes"

 private:
  std::optional<std::string> from_environment(const std::string& name) const;
  const Flag* flag_named(const std::string& name) const;

  std::multimap<std::string, std::string> given_;
  std::vector<Flag> flags_;
  std::string prefix_;
  EnvLookup environment_;
};

}  // namespace koravent::services
