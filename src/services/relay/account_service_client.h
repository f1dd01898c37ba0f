#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/verb.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace koravent::relay {

// The whole exchange with the account service, connecting included.
inline constexpr std::chrono::milliseconds kAccountServiceTimeout{5000};

// What the account service answered: any status, with its body.
struct AccountServiceAnswer {
  unsigned status = 0;
  std::string body;
};

// Asks the account service's procedures on behalf of a caller, asynchronously on the executor it
// is given: one connection per call, over TLS (verified against the system's anchors) when the
// service's address is https. A call that gets no whole answer in time, or none at all, fails.
class AccountServiceClient {
 public:
  // Fails when the address is not http(s)://host[:port][/path] or TLS cannot be prepared.
  // `extra_anchors` (PEM certificates) are trusted besides the system's.
  static Result<std::shared_ptr<const AccountServiceClient>> create(
      boost::asio::any_io_executor executor, std::string_view accounts_url, std::string apikey,
      std::chrono::milliseconds timeout = kAccountServiceTimeout,
      std::string_view extra_anchors = {});

  // POSTs the JSON `body` to /rest/v1/rpc/<procedure> with the caller's token and the relay's
  // apikey; `done` is called once, on the executor.
  void call_procedure(std::string_view procedure, const std::string& token, std::string body,
                      std::function<void(Result<AccountServiceAnswer>)> done) const;

  // GETs /auth/v1/user with the caller's token and the relay's apikey: whether the session
  // behind the token is live. `done` is called once, on the executor.
  void current_user(const std::string& token,
                    std::function<void(Result<AccountServiceAnswer>)> done) const;

  // Where the service is and how calls reach it.
  struct Service;

 private:
  explicit AccountServiceClient(std::shared_ptr<const Service> service);
  // A request to `path` under the service's base, with the caller's token and the apikey.
  boost::beast::http::request<boost::beast::http::string_body> request_to(
      boost::beast::http::verb method, std::string_view path, const std::string& token) const;
  void exchange(boost::beast::http::request<boost::beast::http::string_body> request,
                std::function<void(Result<AccountServiceAnswer>)> done) const;

  std::shared_ptr<const Service> service_;
};

}  // namespace koravent::relay
