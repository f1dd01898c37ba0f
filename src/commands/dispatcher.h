#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_spec.h"

namespace koravent::commands {

// The answer to one page call: the JSON text of the value, or the failure text itself.
struct Reply {
  bool ok = false;
  std::string payload;
};

// Called at most once per handled call; task commands call it from a runtime thread, or from
// the main thread when a waiting body is answered there (a cancelled Save As window).
using ReplyFn = std::function<void(Reply)>;

// What happens when a body throws: the throw is reported (a crash report) and the call is
// refused with a fixed sentence; the program keeps running.
struct PanicPolicy {
  std::function<void(std::exception_ptr)> report;
  std::string reply_text;
};

// Matches a page call to its command by exact name, reads the arguments the command declares,
// runs the body (here or as a task) and turns its result into the reply.
class Dispatcher {
 public:
  Dispatcher(std::vector<CommandSpec> table, boost::asio::any_io_executor tasks,
             PanicPolicy panic);

  // False when no command has this name; the caller then refuses the call as not found.
  bool dispatch(std::string_view name, std::string arguments_json, Injection injection,
                ReplyFn reply) const;

  const std::vector<CommandSpec>& table() const { return table_; }

 private:
  // Reads the arguments, runs the body and replies, now or (a waiting body) when it answers.
  void run(const CommandSpec& spec, const std::string& arguments_json, const Injection& injection,
           ReplyFn reply) const;
  Result<CallArguments> read(const CommandSpec& spec, const std::string& arguments_json) const;

  std::vector<CommandSpec> table_;
  boost::asio::any_io_executor tasks_;
  PanicPolicy panic_;
};

}  // namespace koravent::commands
