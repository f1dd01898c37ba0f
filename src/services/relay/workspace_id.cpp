/*
 * Brings a UUID to one spelling, so ids differing only in case compare equal; the length test
 * holds it to 36 characters.
 */
#include "services/relay/workspace_id.h"

#include <cctype>

#include "room/room_ids.h"

namespace koravent::relay {

std::optional<std::string> workspace_id(std::string_view text) {
  if (text.size() != 36 || !room::is_uuid_text(text)) return std::nullopt;
  std::string id(text);
  for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return id;
}

}  // namespace koravent::relay
