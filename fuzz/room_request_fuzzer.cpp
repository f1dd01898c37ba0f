// Parses raw bytes as the room server does (headers only, 8 KiB, no body) and answers every
// complete request through the routes, pipelined requests included.
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <variant>

#include "fuzz_room.h"
#include "lan_room/room_routes.h"

using namespace koravent::lan_room;
namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static RoomServerState room = fuzzing::fuzz_room();
  fuzzing::fuzz_seconds += 4'001;  // the join window closes now and then

  boost::asio::const_buffer rest(data, size);
  for (int request_number = 0; request_number < 16 && rest.size() > 0; ++request_number) {
    http::request_parser<http::empty_body> parser;
    parser.header_limit(8 * 1024);
    parser.body_limit(0);
    parser.eager(true);
    boost::beast::error_code error;
    const auto used = parser.put(rest, error);
    if (error || !parser.is_done()) return 0;
    rest += used;

    const RoomRequest request = parser.release();
    auto answer = route_room_request(room, request, 0x7f000001u);
    if (auto* response = std::get_if<HttpResponse>(&answer)) {
      std::ostringstream out;
      out << *response;
    }
  }
  return 0;
}
