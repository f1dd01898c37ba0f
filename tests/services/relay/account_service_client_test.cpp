// Which account-service addresses the relay takes.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "services/relay/account_service_client.h"

namespace koravent::relay {
namespace {

// An address needs http or https and a host; port and base path are optional. User info, a query
// or a fragment is refused.
TEST(AccountServiceClient, Addresses) {
  const struct {
    const char* url;
    bool taken;
  } cases[] = {
      {"http://127.0.0.1:47321", true},
      {"http://127.0.0.1:47321/", true},
      {"https://accounts.example.org/base/", true},
      {"http://[::1]:47321", true},
      {"ftp://127.0.0.1", false},
      {"127.0.0.1:47321", false},
      {"http://", false},
      {"http://user@127.0.0.1", false},
      {"http://127.0.0.1/?key=1", false},
      {"http://127.0.0.1/#here", false},
  };
  // The context is not run, so each result comes from create alone and nothing has to listen
  // there.
  boost::asio::io_context io;
  for (const auto& c : cases) {
    EXPECT_EQ(AccountServiceClient::create(io.get_executor(), c.url, "key").ok(), c.taken) << c.url;
  }
}

}  // namespace
}  // namespace koravent::relay
