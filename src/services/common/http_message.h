#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>
#include <string>

namespace koravent::services {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Takes an answer; may be called from any thread, once.
using Reply = std::function<void(HttpResponse)>;

// A JSON answer with the given status.
HttpResponse json_response(unsigned status, std::string body, unsigned version = 11);

}  // namespace koravent::services
