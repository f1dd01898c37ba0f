#pragma once

#include <boost/uuid/uuid.hpp>
#include <string>
#include <string_view>

#include "base/result.h"

namespace koravent::room {

// A UUID written as 32 lower-case hexadecimal digits without hyphens: the form of a room's
// session id and of its link tokens.
std::string compact_hex(const boost::uuids::uuid& id);

// The room PIN: the UUID's first four bytes as a big-endian number, modulo 1,000,000, written
// as exactly six digits. In a version-4 UUID those bytes are all random.
std::string room_pin_from_uuid(const boost::uuids::uuid& id);

// Whether the text is a UUID in one of the accepted forms: 32 hex digits, the hyphenated
// 8-4-4-4-12 form, that form in braces, or that form after "urn:uuid:". Either case of digit.
bool is_uuid_text(std::string_view text);

// What a new room is made of, every part drawn from the operating system's entropy.
struct RoomCredentials {
  std::string session_id;
  std::string pin;
  std::string media_token;
  std::string protocol_token;
  std::string pastor_token;
  std::string observer_token;
};

// Fails when the system's random source cannot deliver.
Result<RoomCredentials> make_room_credentials();

}  // namespace koravent::room
