#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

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

  // Where the service is and how calls reach it.
  struct Service;

 private:
  explicit AccountServiceClient(std::shared_ptr<const Service> service);
  std::shared_ptr<const Service> service_;
};

}  // namespace koravent::relay
