#pragma once

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstddef>

namespace koravent::room {

// Requests carry headers only; answers are texts.
using RoomRequest = boost::beast::http::request<boost::beast::http::empty_body>;
using RoomResponse = boost::beast::http::response<boost::beast::http::string_body>;

// A request's header: at most 8 KiB, complete within 15 s.
inline constexpr std::size_t kRequestHeaderLimit = 8 * 1024;
inline constexpr std::chrono::seconds kRequestHeaderDeadline{15};

}  // namespace koravent::room
