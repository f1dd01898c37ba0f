#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/clocks.h"
#include "server/connection_source.h"
#include "server/recent_progress.h"

namespace koravent::accounts {

// A signed-in body's bytes count this many times: while the database is given it, its driver
// holds a copy of it beside the body itself (a 16 MiB upload peaks at about twice its size).
inline constexpr std::size_t kSignedInByteCost = 2;

// How many bytes of request bodies the service holds at once across all its connections, in two
// shares: one for callers with a live session, one for everyone else, so that neither can crowd
// the other out; and the part of its share that one client (an IPv4 address or an IPv6 /64)
// and, signed in, one account may hold, so that no single one fills it. Signed-in figures are
// in charged bytes (kSignedInByteCost per byte).
struct BodyBudgetLimits {
  // Three whole 16 MiB uploads at once.
  std::size_t signed_in = 96 * 1024 * 1024;
  // A whole 16 MiB upload with room to spare: one account or client uploads what it may send,
  // and three are needed to fill the share.
  std::size_t signed_in_per_account = 40 * 1024 * 1024;
  std::size_t signed_in_per_client = 40 * 1024 * 1024;
  std::size_t without_session = 16 * 1024 * 1024;
  // Sixteen sign-in bodies of the most such a caller may send.
  std::size_t without_session_per_client = 1024 * 1024;
};

// The bytes that bodies being read or answered hold, against the limits. A body is charged its
// bytes as they arrive, never what it declares, and holds them until its request is done (or,
// refused, until its connection goes). When its share has no room for what arrived, the holders
// of that share whose bodies are still arriving give theirs up, the one that made the least
// progress lately first (a trickle before one that is sending); one receiving at a working pace
// never does, and neither does a body already whole.
class BodyBudget : public std::enable_shared_from_this<BodyBudget> {
 public:
  enum class Share { signed_in, without_session };

  // Who holds a body: the share it draws on, its client and, signed in, its account.
  struct Holder {
    Share share = Share::without_session;
    server::ConnectionSource client;
    std::string account;
  };

  // One body's place, given back when it goes.
  class Place {
   public:
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();

    // `bytes` more arrived at `now` (charged kSignedInByteCost times in the signed-in share).
    // False when they do not fit: past its holder's part, given up already, or its share full of
    // bodies that may not give way; the body must then stop.
    bool charge(std::size_t bytes, server::MonotonicInstant now);
    // The body is whole: it is being served and keeps its place until it goes.
    void whole();

   private:
    friend class BodyBudget;
    Place(std::shared_ptr<BodyBudget> budget, std::uint64_t id)
        : budget_(std::move(budget)), id_(id) {}

    std::shared_ptr<BodyBudget> budget_;
    std::uint64_t id_;
  };

  explicit BodyBudget(BodyBudgetLimits limits) : limits_(limits) {}

  // A place for a body of `holder`, holding nothing yet. `give_up` closes the body's connection
  // when another needs its place; it is called outside the budget's lock, on any thread.
  std::unique_ptr<Place> open(Holder holder, std::function<void()> give_up,
                              server::MonotonicInstant now);

  // The bytes a share holds now.
  std::size_t held(Share share) const;

 private:
  struct Entry {
    Holder holder;
    std::function<void()> give_up;
    server::RecentProgress progress;
    std::size_t bytes = 0;
    bool whole = false;
    bool given_up = false;
  };

  bool charge(std::uint64_t id, std::size_t bytes, server::MonotonicInstant now);
  void whole(std::uint64_t id);
  void close(std::uint64_t id) noexcept;

  std::size_t share_limit(Share share) const;
  std::size_t client_part(Share share) const;
  // The entry of `share` that gives its place up first for `id`; none when nobody may.
  std::map<std::uint64_t, Entry>::iterator giving_way(Share share, std::uint64_t id,
                                                      server::MonotonicInstant now);
  void release(Entry& entry);

  const BodyBudgetLimits limits_;
  mutable std::mutex mutex_;
  std::uint64_t last_id_ = 0;
  std::map<std::uint64_t, Entry> entries_;
  std::size_t signed_in_held_ = 0;
  std::size_t without_session_held_ = 0;
  std::map<std::pair<Share, server::ConnectionSource>, std::size_t> held_by_client_;
  std::map<std::string, std::size_t> held_by_account_;
};

}  // namespace koravent::accounts
