#include "commands/dispatcher.h"

#include "commands/argument_text.h"

#include <boost/asio/post.hpp>
#include <boost/json/serialize.hpp>

namespace koravent::commands {
namespace {

std::string not_an_object(std::string_view command) {
  return "invalid args for command `" + std::string(command) + "`: expected a JSON object";
}

}  // namespace

Dispatcher::Dispatcher(std::vector<CommandSpec> table, boost::asio::any_io_executor tasks,
                       PanicPolicy panic)
    : table_(std::move(table)), tasks_(std::move(tasks)), panic_(std::move(panic)) {}

bool Dispatcher::dispatch(std::string_view name, std::string arguments_json, Injection injection,
                          ReplyFn reply) const {
  const CommandSpec* spec = nullptr;
  for (const auto& candidate : table_) {
    if (candidate.name == name) spec = &candidate;
  }
  if (spec == nullptr) return false;

  if (spec->mode == CommandMode::Task) {
    boost::asio::post(tasks_, [this, spec, arguments = std::move(arguments_json),
                               injection = std::move(injection), reply = std::move(reply)] {
      reply(run(*spec, arguments, injection));
    });
    return true;
  }
  reply(run(*spec, arguments_json, injection));
  return true;
}

Reply Dispatcher::run(const CommandSpec& spec, const std::string& arguments_json,
                      const Injection& injection) const {
  try {
    std::vector<std::string_view> byte_array_keys;
    for (const auto& argument : spec.arguments) {
      if (argument.kind == ArgumentKind::ByteArray) byte_array_keys.push_back(argument.key);
    }
    auto parsed = parse_arguments(arguments_json, byte_array_keys);
    if (!parsed) return Reply{false, not_an_object(spec.name)};

    CallArguments arguments;
    for (const auto& argument : spec.arguments) {
      if (auto bytes = parsed->byte_arrays.find(argument.key); bytes != parsed->byte_arrays.end()) {
        arguments.put(argument.key, std::move(bytes->second));
        continue;
      }
      auto value = read_argument(parsed->object, spec.name, argument);
      if (!value) return Reply{false, value.error()};
      arguments.put(argument.key, std::move(value).value());
    }

    auto result = spec.body(injection, arguments);
    if (!result) return Reply{false, result.error()};
    return Reply{true, boost::json::serialize(result.value())};
  } catch (...) {
    try {
      if (panic_.report) panic_.report(std::current_exception());
    } catch (...) {
    }
    return Reply{false, panic_.reply_text};
  }
}

}  // namespace koravent::commands
