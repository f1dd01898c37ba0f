#include "commands/dispatcher.h"

#include <boost/asio/post.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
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
    // Large byte arrays (PDFs) arrive here; one arena keeps their parse cheap.
    boost::json::monotonic_resource arena;
    boost::system::error_code error;
    auto parsed = boost::json::parse(arguments_json, error, &arena);
    if (error || !parsed.is_object()) return Reply{false, not_an_object(spec.name)};

    CallArguments arguments;
    for (const auto& argument : spec.arguments) {
      auto value = read_argument(parsed.get_object(), spec.name, argument);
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
