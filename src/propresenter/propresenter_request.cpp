/*
 * Carries a command from its arguments to a reply: they become a checked URL, the outbound service
 * sends the request, and its outcome is turned into the command's result. A refused URL is
 * answered at once and nothing is sent; otherwise the answer moves into the send's callback.
 */
#include "propresenter/propresenter_request.h"

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include "propresenter/propresenter_address.h"

namespace koravent::propresenter {
namespace {

boost::json::value parsed_body(const std::optional<std::string>& body) {
  if (!body) return nullptr;
  boost::system::error_code error;
  auto value = boost::json::parse(*body, error);
  // Malformed JSON is treated like a missing body, so the status still reaches the page.
  if (error) return nullptr;
  return value;
}

}  // namespace

commands::CommandResult propresenter_reply(const HttpAnswer& answer) {
  switch (answer.outcome) {
    case HttpAnswer::Outcome::Unprepared:
      return fail(std::string(kUnpreparedText));
    case HttpAnswer::Outcome::Unreached:
      return fail(std::string(kUnreachedText));
    case HttpAnswer::Outcome::Answered:
      break;
  }
  boost::json::object reply;
  // Passed on as it is: no status, not even an HTTP error, is turned into a failure here.
  reply["status"] = answer.status;
  reply["body"] = parsed_body(answer.body);
  return boost::json::value(std::move(reply));
}

commands::WaitingCommandBody propresenter_request_command(OutboundHttp& outbound,
                                                          std::chrono::milliseconds timeout) {
  // `outbound` is captured by reference and must outlive the returned command.
  return [&outbound, timeout](const commands::Injection&, commands::CallArguments arguments,
                              boost::asio::any_io_executor runtime,
                              commands::CommandAnswer answer) {
    auto url = propresenter_url(arguments.string("host"), arguments.port("port"),
                                arguments.string("path"));
    if (!url) return answer(fail(url.error()));
    outbound.send(
        HttpRequest{std::move(url).value(), timeout, kMaxBodyBytes}, std::move(runtime),
        [answer = std::move(answer)](HttpAnswer result) { answer(propresenter_reply(result)); });
  };
}

}  // namespace koravent::propresenter
