#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "commands/arguments.h"
#include "commands/command.h"

namespace koravent::commands {

// Sync commands run inside the call on the main thread; task commands run on the runtime and
// answer when done.
enum class CommandMode { Sync, Task };

// The value the host supplies itself, never read from the page's JSON.
enum class Injected { None, App, Host };

struct Injection {
  std::shared_ptr<AppHandle> app;
  collaboration::CollaborationHost* host = nullptr;
};

using CommandBody = std::function<CommandResult(const Injection&, const CallArguments&)>;

struct CommandSpec {
  std::string_view name;
  std::vector<ArgumentSpec> arguments;
  Injected injected = Injected::None;
  CommandMode mode = CommandMode::Sync;
  CommandBody body;
};

}  // namespace koravent::commands
