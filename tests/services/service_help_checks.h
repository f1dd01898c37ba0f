#pragma once

// What --help promises, checked alike for both services: the real program prints its help and
// exits 0, a start without a required flag names it and points at --help, and every flag the
// help lists is one the service reads, on a line of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/result.h"
#include "services/service_common/service_program.h"

namespace koravent::testing {

// The service's program, built beside this test program.
inline std::string built_program(const std::string& name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs a shell command line with an empty environment; what it wrote to the stream the line
// sends to the pipe, and its exit status.
inline ProgramRun run_program(const std::string& command_line) {
  ProgramRun run;
  FILE* pipe = ::popen(("env -i " + command_line).c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    run.output.append(chunk, got);
  }
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The flags a help text lists, in its order: each line that begins with two spaces and "--".
inline std::vector<std::string> listed_flags(const std::string& help) {
  std::vector<std::string> flags;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  --", 0) != 0) continue;
    flags.push_back(line.substr(4, line.find(' ', 4) - 4));
  }
  return flags;
}

template <typename Options>
using CommandLineReader = std::function<Result<Options>(const std::vector<std::string>&)>;

template <typename Options>
void expect_help_lists_what_is_read(const services::ServiceProgram& program,
                                    const CommandLineReader<Options>& read) {
  const std::string help = services::help_text(program);
  const auto flags = listed_flags(help);
  EXPECT_EQ(std::set<std::string>(flags.begin(), flags.end()).size(), flags.size())
      << "one line per flag:\n"
      << help;
  for (const auto& flag : flags) {
    if (flag == "help") continue;
    const auto result = read({"--" + flag + "=x"});
    EXPECT_TRUE(result.ok() || result.error() != "Unknown option: --" + flag) << flag;
  }
  const auto unlisted = read({"--not-a-flag", "x"});
  ASSERT_FALSE(unlisted.ok());
  EXPECT_EQ(unlisted.error(), "Unknown option: --not-a-flag");
  // The environment's form is said once, above the flags.
  const std::string variable = std::string(program.environment_prefix) + "PORT";
  EXPECT_EQ(help.find(variable), help.rfind(variable)) << help;
  EXPECT_LT(help.find(variable), help.find("\n  --")) << help;
}

// The real program: --help anywhere prints the help on standard output and exits 0; no flags
// at all names the missing one on standard error, points at --help and exits 2.
inline void expect_the_program_answers(const services::ServiceProgram& program,
                                       const std::string& missing_flag) {
  const std::string binary = built_program(std::string(program.name));
  for (const char* flags : {"--help", "--port 1 --help", "--not-a-flag -h"}) {
    SCOPED_TRACE(flags);
    const auto run = run_program(binary + " " + flags + " 2>/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, services::help_text(program));
  }
  const auto refused = run_program(binary + " 2>&1 >/dev/null");
  EXPECT_EQ(refused.status, 2);
  const std::string name(program.name);
  EXPECT_EQ(refused.output,
            name + ": --" + missing_flag + " is required; see " + name + " --help\n");
}

}  // namespace koravent::testing
