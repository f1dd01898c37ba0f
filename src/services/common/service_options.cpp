/*
 * Collects a service's options from the command line and fills gaps from the environment. The
 * arguments are checked and stored in given_ first; the environment is asked only later, when a
 * getter finds a name missing there. Numbers and flags go through text, so they follow the same
 * precedence.
 */
#include "services/common/service_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace koravent::services {

Result<ServiceOptions> ServiceOptions::read(const std::vector<std::string>& arguments,
                                            const std::vector<std::string>& known_names,
                                            std::string environment_prefix, EnvLookup environment,
                                            const std::vector<std::string>& repeatable) {
  ServiceOptions options;
  options.prefix_ = std::move(environment_prefix);
  options.environment_ = std::move(environment);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.rfind("--", 0) != 0) return fail("Unexpected argument: " + argument);
    std::string name = argument.substr(2);
    std::string value;
    if (auto equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      // Cut only after the value is copied: "port=80" gives "80", then shrinks to "port".
      name.resize(equals);
    } else if (std::find(known_names.begin(), known_names.end(), name) != known_names.end() &&
               i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
      value = arguments[++i];
    } else {
      // A name with no value after it is a switch. The next argument is a value unless it begins
      // with "--", so -5 is taken, but a text such as --x needs the "=" form.
      value = "true";
    }
    if (std::find(known_names.begin(), known_names.end(), name) == known_names.end()) {
      return fail("Unknown option: --" + name);
    }
    const bool repeats = std::find(repeatable.begin(), repeatable.end(), name) != repeatable.end();
    if (!repeats && options.given_.count(name) > 0) return fail("Option given twice: --" + name);
    options.given_.emplace(name, value);
  }
  return options;
}

std::optional<std::string> ServiceOptions::text(const std::string& name) const {
  if (auto found = given_.find(name); found != given_.end()) return found->second;
  return from_environment(name);
}

std::vector<std::string> ServiceOptions::texts(const std::string& name) const {
  std::vector<std::string> values;
  for (auto [at, end] = given_.equal_range(name); at != end; ++at) values.push_back(at->second);
  // Command-line values replace the variable's list; the two are not merged.
  if (!values.empty()) return values;
  const auto listed = from_environment(name).value_or("");
  constexpr std::string_view kSeparators = ", \t\r\n";
  // For "a, b" the words start at 0 and 3. The last has no separator after it, so end is npos:
  // substr stops at the text's end and the next search finds nothing. Runs of separators give no
  // empty values.
  for (std::size_t at = listed.find_first_not_of(kSeparators); at != std::string::npos;) {
    const auto end = listed.find_first_of(kSeparators, at);
    values.push_back(listed.substr(at, end - at));
    at = listed.find_first_not_of(kSeparators, end);
  }
  return values;
}

std::optional<std::string> ServiceOptions::from_environment(const std::string& name) const {
  std::string variable = prefix_;
  for (char c : name) {
    // toupper is undefined for negative char values, hence the cast. With prefix "APP_", "tls-key"
    // becomes "APP_TLS_KEY".
    variable += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Calling an empty std::function would throw.
  return environment_ ? environment_(variable) : std::nullopt;
}

Result<long long> ServiceOptions::number(const std::string& name, long long fallback,
                                         long long least, long long most) const {
  auto given = text(name);
  if (!given) return fallback;
  long long value = 0;
  const auto [end, error] = std::from_chars(given->data(), given->data() + given->size(), value);
  // from_chars stops at the first character it cannot use, so "80x" reads as 80 and only the end
  // check refuses it. A number too large for long long sets the error.
  if (error != std::errc() || end != given->data() + given->size() || value < least ||
      value > most) {
    return fail("--" + name + " takes a whole number from " + std::to_string(least) + " to " +
                std::to_string(most));
  }
  return value;
}

bool ServiceOptions::flag(const std::string& name) const {
  auto given = text(name);
  return given && (*given == "1" || *given == "true" || *given == "on" || *given == "yes");
}

}  // namespace koravent::services
