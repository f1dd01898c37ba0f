#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace koravent::server {

// A request with its body read; every server's answers are texts.
using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// A request's header: at most 8 KiB, complete within 15 s.
inline constexpr std::size_t kRequestHeaderLimit = 8 * 1024;
inline constexpr std::chrono::seconds kRequestHeaderDeadline{15};

// Takes an answer; may be called from any thread, once.
using Reply = std::function<void(HttpResponse)>;

// A JSON answer with the given status.
HttpResponse json_response(unsigned status, std::string body, unsigned version = 11);

}  // namespace koravent::server
