#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <functional>
#include <memory>
#include <string_view>
#include <variant>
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
  lan_room::CollaborationHost* host = nullptr;
};

using CommandBody = std::function<CommandResult(const Injection&, const CallArguments&)>;

// Answers a call; call it once, from any thread.
using CommandAnswer = std::function<void(CommandResult)>;

// A task body that waits on something outside the runtime (the operator's answer in a window)
// without holding a runtime thread while it waits: it returns at once, goes on with its own
// work on `runtime` and calls `answer` when it is done.
using WaitingCommandBody = std::function<void(
    const Injection&, CallArguments, boost::asio::any_io_executor runtime, CommandAnswer answer)>;

struct CommandSpec {
  std::string_view name;
  std::vector<ArgumentSpec> arguments;
  Injected injected = Injected::None;
  CommandMode mode = CommandMode::Sync;
  // A waiting body only for task commands.
  std::variant<CommandBody, WaitingCommandBody> body;
};

}  // namespace koravent::commands
