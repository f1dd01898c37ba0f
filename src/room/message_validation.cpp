/*
 * Decides whether a parsed message may be accepted from a socket, given that socket's session and
 * role, the time and the permissions. The envelope is checked first, then the role's right to send
 * the type, and last the fields that belong to that type. The first failed check refuses the whole
 * message, and nothing in it is changed or repaired. Strings are read in place, so the pointers
 * and views used here are good only while the message lives.
 */
#include "room/message_validation.h"

#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <optional>

#include "room/room_ids.h"
#include "server/unicode_text.h"

namespace koravent::room {
namespace {

namespace json = boost::json;

// Null both when the key is absent and when its value is not a string, so callers handle the two
// cases with one test.
const json::string* string_at(const json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  return value != nullptr ? value->if_string() : nullptr;
}

const json::object* object_at(const json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  return value != nullptr ? value->if_object() : nullptr;
}

bool string_equals(const json::object& object, std::string_view key, std::string_view expected) {
  const auto* text = string_at(object, key);
  return text != nullptr && std::string_view(*text) == expected;
}

// A JSON integer that is not negative, as an unsigned number.
std::optional<std::uint64_t> non_negative_integer(const json::value* value) {
  // The parser stores an ordinary integer as signed and only a larger one as unsigned, so both
  // kinds are accepted. A number written as 1.0 is a double and gives nothing.
  if (value == nullptr) return std::nullopt;
  if (value->is_uint64()) return value->get_uint64();
  if (value->is_int64() && value->get_int64() >= 0) {
    return static_cast<std::uint64_t>(value->get_int64());
  }
  return std::nullopt;
}

bool uuid_at(const json::object& object, std::string_view key) {
  const auto* text = string_at(object, key);
  return text != nullptr && is_uuid_text(*text);
}

// The record inside the payload must name the same role and device as the socket and the envelope,
// so a device cannot file a request or message under another's name.
bool sender_matches(const json::object& record, std::string_view key, std::string_view role,
                    std::string_view sender_device_id) {
  const auto* sender = object_at(record, key);
  return sender != nullptr && string_equals(*sender, "role", role) &&
         string_equals(*sender, "deviceId", sender_device_id);
}

// sessionId, status and requestedBy of a timing or reorder request.
bool request_belongs(const json::object& request, std::string_view session_id,
                     std::string_view role, std::string_view sender_device_id) {
  return string_equals(request, "sessionId", session_id) &&
         string_equals(request, "status", "pending") &&
         sender_matches(request, "requestedBy", role, sender_device_id);
}

bool timing_request_valid(const json::object& payload, std::string_view session_id,
                          std::string_view role, std::string_view sender_device_id) {
  const auto* request = object_at(payload, "request");
  if (request == nullptr || !request_belongs(*request, session_id, role, sender_device_id)) {
    return false;
  }
  // The operator's timer applies this adjustment: only a JSON integer within the bound passes
  // (the parser keeps only integers above the signed range unsigned).
  const auto* adjustment = request->if_contains("adjustmentMs");
  if (adjustment == nullptr || !adjustment->is_int64()) return false;
  const auto ms = adjustment->get_int64();
  // Both ends of the range are allowed. Comparing with each bound avoids negating the value, which
  // would overflow for the lowest 64-bit integer.
  return ms >= -kMaxAdjustmentMs && ms <= kMaxAdjustmentMs;
}

bool reorder_request_valid(const json::object& payload, std::string_view session_id,
                           std::string_view role, std::string_view sender_device_id) {
  const auto* request = object_at(payload, "request");
  if (request == nullptr) return false;
  const auto* ids_value = request->if_contains("orderedItemIds");
  const auto* ids = ids_value != nullptr ? ids_value->if_array() : nullptr;
  // The count is bounded before the loop and the set below, so an oversized list costs no further
  // work.
  if (ids == nullptr || ids->empty() || ids->size() > kMaxOrderedItems) return false;
  for (const auto& id : *ids) {
    const auto* text = id.if_string();
    // The limit is on bytes, not characters.
    if (text == nullptr || text->empty() || text->size() > kMaxItemIdBytes) return false;
  }
  // A repeated id makes the set smaller than the list: "a", "b", "a" gives 2 against 3. This
  // relies on the loop above, since the set leaves out items that are not strings.
  if (collect_item_id_set(*ids).size() != ids->size()) return false;
  return request_belongs(*request, session_id, role, sender_device_id);
}

// Only the form is checked here: whether the role may decide at all was settled by the permission
// check before.
bool decision_valid(const json::object& payload) {
  const auto* decision = string_at(payload, "decision");
  return uuid_at(payload, "requestId") && decision != nullptr && parse_room_decision(*decision);
}

bool operational_message_valid(const json::object& payload, std::string_view session_id,
                               std::string_view role, std::string_view sender_device_id) {
  const auto* message = object_at(payload, "message");
  if (message == nullptr) return false;
  const auto* text = string_at(*message, "text");
  // Text of nothing but white space counts as empty. Length is counted in Unicode scalar values,
  // so "é" as one code point counts as 1 although it takes two bytes in UTF-8.
  if (text == nullptr || server::trim_unicode_white_space(*text).empty() ||
      server::count_scalar_values(*text) > kMaxOperationalMessageChars) {
    return false;
  }
  // Both flags must be present as real booleans: a missing one is refused, not read as false.
  const auto* urgent = message->if_contains("urgent");
  const auto* acknowledgement = message->if_contains("requiresAcknowledgement");
  return string_equals(*message, "sessionId", session_id) &&
         sender_matches(*message, "sentBy", role, sender_device_id) && uuid_at(*message, "id") &&
         urgent != nullptr && urgent->is_bool() && acknowledgement != nullptr &&
         acknowledgement->is_bool();
}

bool payload_rules_hold(std::string_view type, const json::object& payload,
                        std::string_view session_id, std::string_view role,
                        std::string_view sender_device_id) {
  if (type == "timing-request") {
    return timing_request_valid(payload, session_id, role, sender_device_id);
  }
  if (type == "programme-reorder-request") {
    return reorder_request_valid(payload, session_id, role, sender_device_id);
  }
  if (type == "timing-decision" || type == "programme-reorder-decision") {
    return decision_valid(payload);
  }
  if (type == "operational-message") {
    return operational_message_valid(payload, session_id, role, sender_device_id);
  }
  // "snapshot", "heartbeat" and "request-snapshot" carry nothing the server checks.
  return true;
}

}  // namespace

bool parse_room_decision(std::string_view text) {
  return text == "approve" || text == "decline" || text == "counter";
}

// The views point into `items`, so the set must not outlive the array or be used after its strings
// change. Items that are not strings are skipped.
std::unordered_set<std::string_view> collect_item_id_set(const boost::json::array& items) {
  std::unordered_set<std::string_view> ids;
  for (const auto& item : items) {
    if (const auto* text = item.if_string()) ids.insert(*text);
  }
  return ids;
}

bool room_message_well_formed(std::string_view session_id, std::string_view role,
                              const boost::json::value& message, std::uint64_t now_ms,
                              PermissionMatrix permissions) {
  const auto* envelope = message.if_object();
  if (envelope == nullptr || !string_equals(*envelope, "dravemil", "collaboration")) return false;
  const auto version = non_negative_integer(envelope->if_contains("protocolVersion"));
  // An absent or unusable version is an empty optional, which also differs from 1 and is refused.
  if (version != 1u) return false;
  if (!string_equals(*envelope, "sessionId", session_id)) return false;
  if (!uuid_at(*envelope, "messageId") || !uuid_at(*envelope, "senderDeviceId")) return false;

  const auto sent_at = non_negative_integer(envelope->if_contains("sentAtMs"));
  if (!sent_at) return false;
  // The smaller is taken from the larger because an unsigned difference below zero would wrap to a
  // huge number. With now at 1000, both 1300 and 700 give 300. A skew equal to the limit still
  // passes.
  const auto skew = *sent_at > now_ms ? *sent_at - now_ms : now_ms - *sent_at;
  if (skew > static_cast<std::uint64_t>(kMaxClockSkewMs)) return false;

  const auto* payload = object_at(*envelope, "payload");
  if (payload == nullptr) return false;
  const auto* type = string_at(*payload, "type");
  // Checked before the type's own rules, so those run only for a type this role may send.
  if (type == nullptr || !role_permits_message(permissions, role, *type)) return false;

  // Cannot be null here: the UUID check above already found a string under this key.
  const std::string_view sender_device_id = *string_at(*envelope, "senderDeviceId");
  return payload_rules_hold(*type, *payload, session_id, role, sender_device_id);
}

}  // namespace koravent::room
