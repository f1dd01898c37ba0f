#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "server/clocks.h"
#include "services/relay/account_checks.h"
#include "services/relay/account_service_client.h"

namespace koravent::relay {

// How long the account service's word on a session is taken as it was, and how many words are
// kept at most.
inline constexpr std::chrono::seconds kSessionVerdictLifetime{30};
inline constexpr std::size_t kSessionVerdictCapacity = 10'000;

// The verdict on the answer of "GET /auth/v1/user": 200 live; 401 or 403 signed out; any other
// answer, or none, unavailable.
SessionVerdict session_verdict(const Result<AccountServiceAnswer>& answer);

// The account service's recent words on sessions, by a hash of the token (the token itself is
// not kept), each for at most 30 s. Only "live" and "signed out" are kept: a service that could
// not answer is asked again. When full, the oldest word goes first. Safe to use from any thread.
class SessionVerdicts {
 public:
  explicit SessionVerdicts(std::size_t capacity = kSessionVerdictCapacity)
      : capacity_(capacity > 0 ? capacity : 1) {}

  std::optional<SessionVerdict> find(std::string_view token, server::MonotonicInstant now);
  void remember(std::string_view token, SessionVerdict verdict, server::MonotonicInstant now);
  std::size_t size() const;

 private:
  struct Word {
    SessionVerdict verdict;
    server::MonotonicInstant until;
  };

  // Drops the words whose time is over, and the oldest ones beyond `keep`.
  void drop(server::MonotonicInstant now, std::size_t keep);

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Word> words_;
  // Every remembering in time order, so the oldest is found without a scan; an entry whose word
  // was said again later no longer matches and is skipped.
  std::deque<std::pair<std::string, server::MonotonicInstant>> order_;
};

// Asks the account service whether the token's session is live, unless a word of the last 30 s
// says so; only that token leaves the relay.
SessionCheck make_session_check(std::shared_ptr<const AccountServiceClient> client,
                                server::MonotonicClock clock);

}  // namespace koravent::relay
