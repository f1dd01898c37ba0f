/*
 * Makes a room's credentials from random UUIDs and recognises UUID texts. One generator yields a
 * separate UUID for each credential: five are written out as hex, and one is reduced to the PIN.
 * Recognition goes by length first and then by character, without building a UUID value.
 */
#include "room/room_ids.h"

#include <boost/uuid/random_generator.hpp>
#include <cstdint>
#include <cstdio>
#include <exception>

namespace koravent::room {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_hyphenated(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    // Hyphens must stand at exactly these four places; every other place must hold a hex digit, so
    // a misplaced hyphen fails too.
    if (hyphen_place ? text[i] != '-' : !is_hex_digit(text[i])) return false;
  }
  return true;
}

bool is_simple(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

}  // namespace

std::string compact_hex(const boost::uuids::uuid& id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (std::uint8_t byte : id) {
    // The high half goes first and both halves are written, so byte 0x0a gives "0a" and the length
    // stays 32.
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0f]);
  }
  return text;
}

std::string room_pin_from_uuid(const boost::uuids::uuid& id) {
  const std::uint32_t number = (std::uint32_t{id.data[0]} << 24) |
                               (std::uint32_t{id.data[1]} << 16) |
                               (std::uint32_t{id.data[2]} << 8) | std::uint32_t{id.data[3]};
  char digits[8];
  // Leading zeros are kept: first bytes 00 0f 42 47 make 1,000,007, and the remainder 7 is written
  // as "000007".
  std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(number % 1'000'000u));
  return digits;
}

bool is_uuid_text(std::string_view text) {
  constexpr std::string_view kUrnPrefix = "urn:uuid:";
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    return is_hyphenated(text.substr(1, 36));
  }
  // 45 is the nine-character prefix plus 36; the prefix matches in lower case only, unlike the
  // digits after it.
  if (text.size() == 45 && text.substr(0, kUrnPrefix.size()) == kUrnPrefix) {
    return is_hyphenated(text.substr(kUrnPrefix.size()));
  }
  return is_simple(text) || is_hyphenated(text);
}

Result<RoomCredentials> make_room_credentials() {
  try {
    // Reads the operating system's entropy for every id: never a seeded generator.
    boost::uuids::random_generator_pure generate;
    RoomCredentials credentials;
    credentials.session_id = compact_hex(generate());
    credentials.pin = room_pin_from_uuid(generate());
    credentials.media_token = compact_hex(generate());
    credentials.protocol_token = compact_hex(generate());
    credentials.pastor_token = compact_hex(generate());
    credentials.observer_token = compact_hex(generate());
    return credentials;
  } catch (const std::exception&) {
    return fail("unable to start collaboration room: the system's random source failed");
  }
}

}  // namespace koravent::room
