/*
 * Answers whether a token's session is live, from memory where it can and from the account service
 * otherwise. A check first looks for a kept verdict; without one it asks the client, maps the
 * answer to a verdict, remembers it and passes it on. The verdicts live in a map for lookup and a
 * queue for expiry, both changed under one mutex, and the function make_session_check returns
 * shares them with its pending requests.
 */
#include "services/relay/session_check.h"

#include <sodium.h>

namespace koravent::relay {
namespace {

// Raw digest bytes, not hex. The null key makes the hash unkeyed, so equal tokens give equal map
// keys.
std::string token_hash(std::string_view token) {
  std::string hash(crypto_generichash_BYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                     reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  return hash;
}

}  // namespace

SessionVerdict session_verdict(const Result<AccountServiceAnswer>& answer) {
  if (!answer.ok()) return SessionVerdict::Unavailable;
  const unsigned status = answer.value().status;
  if (status == 200) return SessionVerdict::Live;
  if (status == 401 || status == 403) return SessionVerdict::SignedOut;
  return SessionVerdict::Unavailable;
}

std::optional<SessionVerdict> SessionVerdicts::find(std::string_view token,
                                                    server::MonotonicInstant now) {
  const auto key = token_hash(token);
  std::lock_guard lock(mutex_);
  const auto found = words_.find(key);
  // A word is already over at the very instant `until`. It stays in the map until a later
  // remember() drops it.
  if (found == words_.end() || now >= found->second.until) return std::nullopt;
  return found->second.verdict;
}

void SessionVerdicts::remember(std::string_view token, SessionVerdict verdict,
                               server::MonotonicInstant now) {
  if (verdict == SessionVerdict::Unavailable) return;
  auto key = token_hash(token);
  const auto until = now + kSessionVerdictLifetime;
  std::lock_guard lock(mutex_);
  // Makes room before the insert: with a capacity of 10'000 at most 9'999 words stay, so the new
  // one fits. The constructor keeps the capacity at 1 or more, so the subtraction cannot wrap.
  drop(now, capacity_ - 1);
  words_.insert_or_assign(key, Word{verdict, until});
  order_.emplace_back(std::move(key), until);
}

std::size_t SessionVerdicts::size() const {
  std::lock_guard lock(mutex_);
  return words_.size();
}

void SessionVerdicts::drop(server::MonotonicInstant now, std::size_t keep) {
  while (!order_.empty() && (order_.front().second <= now || words_.size() > keep)) {
    const auto& [key, until] = order_.front();
    // A token remembered at 0 s and again at 10 s has queue entries ending at 30 s and 40 s, but
    // one word ending at 40 s. At 30 s the first entry no longer matches, so only the entry goes
    // and the word stays.
    if (const auto found = words_.find(key);
        found != words_.end() && found->second.until == until) {
      words_.erase(found);
    }
    order_.pop_front();
  }
}

SessionCheck make_session_check(std::shared_ptr<const AccountServiceClient> client,
                                server::MonotonicClock clock) {
  auto verdicts = std::make_shared<SessionVerdicts>();
  return [client = std::move(client), clock = std::move(clock), verdicts](
             std::string token, std::function<void(SessionVerdict)> done) {
    // With a kept verdict, `done` runs before this call returns, so a caller must be ready for
    // that.
    if (const auto known = verdicts->find(token, clock())) {
      done(*known);
      return;
    }
    client->current_user(token, [token, clock, verdicts,
                                 done = std::move(done)](Result<AccountServiceAnswer> answer) {
      const auto verdict = session_verdict(answer);
      // The clock is read again, so the 30 s run from the answer and not from the question.
      verdicts->remember(token, verdict, clock());
      done(verdict);
    });
  };
}

}  // namespace koravent::relay
