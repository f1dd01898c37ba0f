/*
 * Takes a page call from its name and JSON text to a reply. The matching row is run in place or
 * posted to the task executor; then its arguments are read, its body is called and the outcome is
 * sent. Refusals, results and exceptions go through one guarded sender. Posted work points at the
 * dispatcher and its table, so both must stay alive and in place until that work has ended.
 */
#include "commands/dispatcher.h"

#include "commands/argument_text.h"

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/json/serialize.hpp>
#include <memory>

namespace koravent::commands {
namespace {

std::string not_an_object(std::string_view command) {
  return "invalid args for command `" + std::string(command) + "`: expected a JSON object";
}

// Serializing allocates and can throw, so both callers run this inside a try block.
Reply as_reply(const CommandResult& result) {
  if (!result) return Reply{false, result.error()};
  return Reply{true, boost::json::serialize(result.value())};
}

// A throw inside a body: reported, and the call refused with the fixed sentence.
Reply panic_reply(const PanicPolicy& panic) {
  // Must be called from a catch block, since std::current_exception() is null elsewhere. A report
  // that throws is swallowed so that the refusal still goes out.
  try {
    if (panic.report) panic.report(std::current_exception());
  } catch (...) {
  }
  return Reply{false, panic.reply_text};
}

}  // namespace

Dispatcher::Dispatcher(std::vector<CommandSpec> table, boost::asio::any_io_executor tasks,
                       PanicPolicy panic)
    : table_(std::move(table)), tasks_(std::move(tasks)), panic_(std::move(panic)) {}

bool Dispatcher::dispatch(std::string_view name, std::string arguments_json, Injection injection,
                          ReplyFn reply) const {
  const CommandSpec* spec = nullptr;
  for (const auto& candidate : table_) {
    // The loop runs on after a match, so of two rows with the same name the later one is used.
    if (candidate.name == name) spec = &candidate;
  }
  if (spec == nullptr) return false;

  if (spec->mode == CommandMode::Task) {
    // The task gets the row's address and its own copy of the argument text, but not `name`, whose
    // characters may be gone when it runs.
    boost::asio::post(tasks_,
                      [this, spec, arguments = std::move(arguments_json),
                       injection = std::move(injection), reply = std::move(reply)]() mutable {
                        run(*spec, arguments, injection, std::move(reply));
                      });
    return true;
  }
  run(*spec, arguments_json, injection, std::move(reply));
  return true;
}

Result<CallArguments> Dispatcher::read(const CommandSpec& spec,
                                       const std::string& arguments_json) const {
  std::vector<std::string_view> byte_array_keys;
  for (const auto& argument : spec.arguments) {
    if (argument.kind == ArgumentKind::ByteArray) byte_array_keys.push_back(argument.key);
  }
  auto parsed = parse_arguments(arguments_json, byte_array_keys);
  if (!parsed) return fail(not_an_object(spec.name));

  CallArguments arguments;
  for (const auto& argument : spec.arguments) {
    // Byte arrays that parse_arguments has already taken out are stored directly. A declared byte
    // array not found there goes through read_argument, which also produces its error text.
    if (auto bytes = parsed->byte_arrays.find(argument.key); bytes != parsed->byte_arrays.end()) {
      arguments.put(argument.key, std::move(bytes->second));
      continue;
    }
    auto value = read_argument(parsed->object, spec.name, argument);
    if (!value) return fail(value.error());
    arguments.put(argument.key, std::move(value).value());
  }
  return arguments;
}

void Dispatcher::run(const CommandSpec& spec, const std::string& arguments_json,
                     const Injection& injection, ReplyFn reply) const {
  // One reply per call, even when a waiting body answers and throws afterwards.
  auto replied = std::make_shared<std::atomic<bool>>(false);
  // Copies of `send` share the flag, and exchange(true) returns false to the first caller only,
  // even when two threads race.
  auto send = [replied, reply = std::move(reply)](Reply answer) {
    if (!replied->exchange(true)) reply(std::move(answer));
  };
  try {
    auto arguments = read(spec, arguments_json);
    if (!arguments) return send(Reply{false, arguments.error()});
    if (const auto* body = std::get_if<CommandBody>(&spec.body)) {
      return send(as_reply((*body)(injection, arguments.value())));
    }
    // Runs on the thread that finishes the body (a runtime or the main thread): nothing may
    // escape it.
    CommandAnswer answer = [send, panic = panic_](CommandResult result) {
      try {
        send(as_reply(result));
      } catch (...) {
        // If serializing threw, the flag is still unset and the refusal goes out. If `reply`
        // itself threw, the flag is already set, so the throw is only reported.
        send(panic_reply(panic));
      }
    };
    // `injection` belongs to this call, so a body must copy what it needs from it before
    // returning; the arguments become its own.
    std::get<WaitingCommandBody>(spec.body)(injection, std::move(arguments).value(), tasks_,
                                            std::move(answer));
  } catch (...) {
    send(panic_reply(panic_));
  }
}

}  // namespace koravent::commands
