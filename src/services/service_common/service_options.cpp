/*
 * Turns a service's command line into a map of names and values, then answers lookups from it. The
 * environment is the second source and, for value() and number(), the flag's default the third.
 * read() refuses stray, unknown and wrongly repeated arguments before any lookup can run. value()
 * and flag() build on text(), number() parses what value() gives, and texts() walks the map
 * itself.
 */
#include "services/service_common/service_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace koravent::services {

Result<ServiceOptions> ServiceOptions::read(const std::vector<std::string>& arguments,
                                            const std::vector<Flag>& flags,
                                            std::string environment_prefix, EnvLookup environment) {
  ServiceOptions options;
  // Set before the loop, because flag_named() searches flags_ while the arguments are read.
  options.flags_ = flags;
  options.prefix_ = std::move(environment_prefix);
  options.environment_ = std::move(environment);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.rfind("--", 0) != 0) return fail("Unexpected argument: " + argument);
    std::string name = argument.substr(2);
    std::string value;
    // The first '=' splits, so a value may hold more of them: `--a=b=c` gives "a" the value "b=c".
    if (auto equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    } else if (options.flag_named(name) != nullptr && i + 1 < arguments.size() &&
               arguments[i + 1].rfind("--", 0) != 0) {
      // The next argument is consumed as the value unless it starts with "--"; a value that does
      // must be written with '='. A single dash is accepted, so `--port -5` reaches the range
      // check in number().
      value = arguments[++i];
    } else {
      value = "true";
    }
    const Flag* flag = options.flag_named(name);
    if (flag == nullptr) return fail("Unknown option: --" + name);
    if (flag->use != Flag::Use::repeatable && options.given_.count(name) > 0) {
      return fail("Option given twice: --" + name);
    }
    options.given_.emplace(name, value);
  }
  return options;
}

const Flag* ServiceOptions::flag_named(const std::string& name) const {
  const auto found = std::find_if(flags_.begin(), flags_.end(),
                                  [&](const Flag& flag) { return flag.name == name; });
  return found == flags_.end() ? nullptr : &*found;
}

std::optional<std::string> ServiceOptions::text(const std::string& name) const {
  if (auto found = given_.find(name); found != given_.end()) return found->second;
  return from_environment(name);
}

std::string ServiceOptions::value(const std::string& name) const {
  if (auto given = text(name)) return *given;
  const Flag* flag = flag_named(name);
  return flag == nullptr ? std::string() : std::string(flag->fallback);
}

std::vector<std::string> ServiceOptions::texts(const std::string& name) const {
  std::vector<std::string> values;
  // A multimap keeps equal keys in the order they were inserted, which is the command line's
  // order.
  for (auto [at, end] = given_.equal_range(name); at != end; ++at) values.push_back(at->second);
  if (!values.empty()) return values;
  const auto listed = from_environment(name).value_or("");
  constexpr std::string_view kSeparators = ", \t\r\n";
  for (std::size_t at = listed.find_first_not_of(kSeparators); at != std::string::npos;) {
    const auto end = listed.find_first_of(kSeparators, at);
    // For the last item `end` is npos: substr stops at the end of the text, and the next search
    // from npos ends the loop.
    values.push_back(listed.substr(at, end - at));
    at = listed.find_first_not_of(kSeparators, end);
  }
  return values;
}

std::optional<std::string> ServiceOptions::from_environment(const std::string& name) const {
  std::string variable = prefix_;
  for (char c : name) {
    variable += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return environment_ ? environment_(variable) : std::nullopt;
}

Result<long long> ServiceOptions::number(const std::string& name, long long least,
                                         long long most) const {
  const std::string given = value(name);
  long long number = 0;
  const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), number);
  // Parsing must use up the whole text, so "80x" is refused although 80 was read; an empty text
  // fails in from_chars.
  if (error != std::errc() || end != given.data() + given.size() || number < least ||
      number > most) {
    return fail("--" + name + " takes a whole number from " + std::to_string(least) + " to " +
                std::to_string(most));
  }
  return number;
}

bool ServiceOptions::flag(const std::string& name) const {
  // The flag's default is not consulted here: a switch given nowhere is off.
  auto given = text(name);
  return given && (*given == "1" || *given == "true" || *given == "on" || *given == "yes");
}

}  // namespace koravent::services
