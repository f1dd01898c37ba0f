/*
 * Builds the JSON messages that room tests send: a payload builder for each kind, an envelope to
 * wrap the payload, and a last step that turns the object into frame text. Builders return plain
 * objects, so a test can change a field before serializing. Message ids come from a counter that
 * starts above a million, which keeps them apart from the smaller numbers tests choose themselves.
 */
#pragma once

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <cstdint>
#include <cstdio>
#include <string>

namespace koravent::lan_room::testing {

// A distinct, well-formed UUID text per number.
inline std::string uuid_number(std::uint64_t n) {
  // n may have at most 12 decimal digits: the format pads but does not cut, and a longer number
  // would no longer give the 36 characters of a UUID. The number 7 ends the text in 000000000007.
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llu",
                static_cast<unsigned long long>(n));
  return text;
}

inline std::uint64_t next_message_number() {
  // A static in an inline function is one object for the whole program, so test files linked
  // together share the count and do not repeat ids. The first number handed out is 1'000'001.
  static std::uint64_t next = 1'000'000;
  return ++next;
}

inline boost::json::object sender_info(const std::string& device, const std::string& role) {
  return {{"deviceId", device}, {"displayName", role}, {"role", role}};
}

// An envelope as the join page writes it, with a fresh message id.
inline boost::json::object envelope(const std::string& session, const std::string& device,
                                    std::int64_t sent_at_ms, boost::json::object payload) {
  // The id is drawn on each call, so to repeat a message, send the same text again rather than
  // build it twice.
  return {{"dravemil", "collaboration"},
          {"protocolVersion", 1},
          {"messageId", uuid_number(next_message_number())},
          {"sessionId", session},
          {"senderDeviceId", device},
          {"sentAtMs", sent_at_ms},
          {"payload", std::move(payload)}};
}

inline boost::json::object heartbeat_payload() {
  return {{"type", "heartbeat"}};
}

// Session, device and time also appear in the envelope; pass the same values to both if the two
// are meant to agree.
inline boost::json::object timing_request_payload(const std::string& session,
                                                  const std::string& device,
                                                  const std::string& role,
                                                  const std::string& request_id,
                                                  std::int64_t at_ms) {
  return {{"type", "timing-request"},
          {"request",
           {{"id", request_id},
            {"sessionId", session},
            {"programmeItemId", nullptr},
            {"type", "adjust-time"},
            {"adjustmentMs", 300000},
            {"note", ""},
            {"requestedBy", sender_info(device, role)},
            {"requestedAtMs", at_ms},
            {"status", "pending"}}}};
}

inline boost::json::object team_message_payload(const std::string& session,
                                                const std::string& device, const std::string& role,
                                                const std::string& message_id,
                                                const std::string& text, std::int64_t at_ms) {
  return {{"type", "operational-message"},
          {"message",
           {{"id", message_id},
            {"sessionId", session},
            {"programmeItemId", nullptr},
            {"text", text},
            {"urgent", false},
            {"requiresAcknowledgement", false},
            {"sentBy", sender_info(device, role)},
            {"sentAtMs", at_ms}}}};
}

inline boost::json::object decision_payload(const std::string& type, const std::string& request_id,
                                            const std::string& decision) {
  return {{"type", type}, {"requestId", request_id}, {"decision", decision}};
}

inline std::string text_of(const boost::json::object& object) {
  return boost::json::serialize(object);
}

}  // namespace koravent::lan_room::testing
