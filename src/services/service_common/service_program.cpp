/*
 * Holds the command-line handling that services share: joining flag groups, reading the arguments,
 * and composing the help and refusal texts. The flags of a ServiceProgram drive both the parser
 * and the help, so a flag added there is accepted and listed at once. The text functions return
 * strings and print nothing.
 */
#include "services/service_common/service_program.h"

#include <algorithm>

namespace koravent::services {

namespace {

std::string flag_and_value(const Flag& flag) {
  std::string text = "--" + std::string(flag.name);
  if (!flag.value.empty()) text += " " + std::string(flag.value);
  return text;
}

}  // namespace

std::vector<Flag> joined_flags(
    std::initializer_list<std::reference_wrapper<const std::vector<Flag>>> groups) {
  std::vector<Flag> flags;
  // Flags hold string views, so the copies still point at the texts of the original groups, which
  // must outlive the result.
  for (const std::vector<Flag>& group : groups)
    flags.insert(flags.end(), group.begin(), group.end());
  return flags;
}

Result<ServiceOptions> read_command_line(const ServiceProgram& program,
                                         const std::vector<std::string>& arguments,
                                         EnvLookup environment) {
  return ServiceOptions::read(arguments, program.flags, std::string(program.environment_prefix),
                              std::move(environment));
}

bool asks_for_help(const std::vector<std::string>& arguments) {
  // Whole arguments are compared, wherever they stand: `--help=x` does not match, but a "-h" meant
  // as another flag's value does.
  return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
    return argument == "--help" || argument == "-h";
  });
}

std::string help_text(const ServiceProgram& program) {
  const std::string prefix(program.environment_prefix);
  std::string text = "Usage: " + std::string(program.name) + " [--flag value | --flag=value]...\n" +
                     std::string(program.what) +
                     "\n\n"
                     "Each flag may also be set in the environment: --port as " +
                     prefix +
                     "PORT, and so on (upper case, '-' as '_').\n"
                     "There a switch is on with 1, true, on or yes, and a repeatable flag takes a "
                     "list separated\n"
                     "by commas or spaces. The command line wins over the environment.\n\n";
  // The width starts from "--help", which is not in the flag list but gets a line of its own.
  std::size_t width = std::string_view("--help").size();
  for (const Flag& flag : program.flags) width = std::max(width, flag_and_value(flag).size());
  const auto line = [&](const std::string& left, const std::string& right) {
    // `width` is the longest left side, so the unsigned subtraction cannot wrap. With a width of
    // 8, "--port N" is followed by 2 spaces and "--help" by 4.
    text += "  " + left + std::string(width - left.size() + 2, ' ') + right + "\n";
  };
  for (const Flag& flag : program.flags) {
    std::string right(flag.meaning);
    if (!flag.fallback.empty()) right += " (default " + std::string(flag.fallback) + ")";
    if (flag.use == Flag::Use::required) right += " (required)";
    if (flag.use == Flag::Use::repeatable) right += " (repeatable)";
    line(flag_and_value(flag), right);
  }
  line("--help", "print this help and exit");
  return text;
}

std::string command_line_refusal(const ServiceProgram& program, const std::string& reason) {
  const std::string name(program.name);
  // The ending follows the reason's punctuation: "Bad port." continues with " See name --help."
  // and "Unknown option: --x" with "; see name --help".
  const bool sentence = !reason.empty() && reason.back() == '.';
  return name + ": " + reason + (sentence ? " See " : "; see ") + name + " --help" +
         (sentence ? "." : "") + "\n";
}

}  // namespace koravent::services
