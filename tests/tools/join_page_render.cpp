// Prints the answer a room server gives to one role link's GET /join/{token} (status line,
// headers, page), so that the browser tests can serve the very same page under the very same
// headers from a stand-in server.
//   koravent_join_page_render <room id> <token> <role> <pin|link>
#include <boost/beast/http/write.hpp>
#include <iostream>
#include <string>
#include <string_view>

#include "room/join_page.h"

int main(int argc, char** argv) {
  using koravent::room::JoinMode;
  const std::string_view mode = argc == 5 ? argv[4] : "";
  if (mode != "pin" && mode != "link") {
    std::cerr << "usage: koravent_join_page_render <room id> <token> <role> <pin|link>\n";
    return 2;
  }
  const koravent::room::RoomRequest request(boost::beast::http::verb::get,
                                            "/join/" + std::string(argv[2]), 11);
  std::cout << koravent::room::join_page_response(request, argv[1], argv[2], argv[3],
                                                  mode == "link" ? JoinMode::link : JoinMode::pin);
  return std::cout.flush().good() ? 0 : 1;
}
