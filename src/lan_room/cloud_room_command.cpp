/*
 * Asks the relay for a room and turns its reply into a descriptor or a fixed refusal text. The
 * address and the headers are checked first, and a failure there is answered without sending
 * anything. Otherwise one POST goes out, and its callback passes the result through
 * cloud_room_reply to the caller's answer.
 */
#include "lan_room/cloud_room_command.h"

#include "desktop_common/http_reason.h"
#include "lan_room/cloud_room_texts.h"
#include "lan_room/relay_address.h"
#include "lan_room/relay_room_descriptor.h"

namespace koravent::lan_room {
namespace {

// Three statuses have a sentence of their own. Any other is put into the general text with its
// number and phrase, so 404 gives "relay refused room creation (404 Not Found)".
std::string refusal_text(unsigned status) {
  switch (status) {
    case 401:
      return std::string(kRelaySessionExpired);
    case 403:
      return std::string(kRelayRoleRefused);
    case 503:
      return std::string(kRelayVerificationUnavailable);
    default:
      break;
  }
  const auto phrase = standard_reason_phrase(status).value_or("<unknown status code>");
  return std::string(kRelayRefusedPrefix) + std::to_string(status) + " " + std::string(phrase) +
         ")";
}

}  // namespace

// The order of the checks decides which text the page gets. The status is tested before the body,
// so a 401 whose body was cut short still reports the expired session and not an invalid
// descriptor.
Result<boost::json::value> cloud_room_reply(const HttpAnswer& answer, std::string relay_url) {
  switch (answer.outcome) {
    case HttpAnswer::Outcome::Unprepared:
      return fail(std::string(kRelayClientUnprepared));
    case HttpAnswer::Outcome::Unreached:
      return fail(std::string(kRelayUnreached));
    case HttpAnswer::Outcome::Answered:
      break;
  }
  if (answer.status < 200 || answer.status > 299) return fail(refusal_text(answer.status));
  // No body: cut short, over the limit or timed out while being read.
  if (!answer.body) return fail(std::string(kInvalidRoomDescriptor));
  auto relay = relay_room_descriptor_from_json(*answer.body);
  if (!relay) return fail(std::string(kInvalidRoomDescriptor));
  return to_json(cloud_room_descriptor(std::move(*relay), std::move(relay_url)));
}

void create_cloud_collaboration_room(OutboundHttp& outbound, CloudRoomArguments arguments,
                                     boost::asio::any_io_executor runtime, CloudRoomAnswer answer,
                                     std::chrono::milliseconds timeout) {
  // Both the URL and the headers are built from the arguments before relay_url is moved into the
  // callback below.
  auto url = relay_rooms_url(arguments.relay_url);
  if (!url) return answer(fail(url.error()));
  auto headers = relay_request_headers(arguments);
  if (!headers) return answer(fail(headers.error()));

  HttpRequest request;
  request.url = std::move(url).value();
  request.timeout = timeout;
  request.max_body_bytes = kRelayAnswerMaxBytes;
  request.method = HttpMethod::Post;
  request.headers = std::move(headers).value();
  request.reach = HttpReach::Internet;
  // The callback takes over the relay URL because the descriptor needs it. It moves the URL out
  // when it runs, so it serves one answer only.
  outbound.send(
      std::move(request), std::move(runtime),
      [answer = std::move(answer), relay_url = std::move(arguments.relay_url)](
          HttpAnswer result) mutable { answer(cloud_room_reply(result, std::move(relay_url))); });
}

}  // namespace koravent::lan_room
