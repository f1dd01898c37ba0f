#include "room/frame_readers.h"

#include "room/room_roles.h"

namespace koravent::room {

Reader reader_of_role(std::string_view role) {
  if (role == kMediaRole) return Reader::media;
  if (role == kPastorRole || role == kProtocolRole) return Reader::team;
  return Reader::viewer;
}

Readers readers_of_type(std::string_view type) {
  const Readers media = readers(Reader::media);
  const Readers team = media | readers(Reader::team);
  if (type == "heartbeat") return 0;
  if (type == "request-snapshot" || type == "timing-request" ||
      type == "programme-reorder-request") {
    return media;
  }
  if (type == "timing-decision" || type == "programme-reorder-decision" ||
      type == "operational-message") {
    return team;
  }
  return kEveryReader;
}

}  // namespace koravent::room
