#pragma once

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>

#include "server/http_message.h"

namespace koravent::room {

// Requests to a room's routes carry headers only; answers are server::HttpResponse texts.
using RoomRequest = boost::beast::http::request<boost::beast::http::empty_body>;

}  // namespace koravent::room
