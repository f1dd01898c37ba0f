#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace koravent::room {

// The bytes every room of one server holds for its sockets, with a ceiling. A frame is charged
// once from when it is built until its last socket has written it, however many sockets share
// it, so the total is what the frames cost. Past the ceiling the holder with most bytes waiting
// is let go (its backlog dropped, its connection ended), then the next, until the total is
// under the ceiling again: the sockets that read keep theirs. Safe to use from any thread.
class BacklogLedger {
 public:
  // A socket's backlog as the ledger sees it.
  class Holder {
   public:
    virtual ~Holder() = default;
    // Bytes waiting for it, shared frames counted whole.
    virtual std::size_t waiting_bytes() const = 0;
    // Drops its backlog and ends its connection. Called without the ledger's lock.
    virtual void let_go() = 0;
  };

  explicit BacklogLedger(std::size_t ceiling) : ceiling_(ceiling) {}

  std::size_t ceiling() const { return ceiling_; }
  std::size_t total() const { return total_.load(std::memory_order_relaxed); }
  bool over() const { return total() > ceiling_; }

  void charge(std::size_t bytes) { total_.fetch_add(bytes, std::memory_order_relaxed); }
  void refund(std::size_t bytes) noexcept { total_.fetch_sub(bytes, std::memory_order_relaxed); }

  // A holder counts from enlist() until leave() or its end.
  void enlist(const std::shared_ptr<Holder>& holder);
  void leave(const Holder* holder) noexcept;

  // While the total is over the ceiling, lets go the holder with most bytes waiting; at most
  // `most` of them in one call (a frame another holder still writes is only given back
  // later).
  void bring_under_ceiling(std::size_t most = 64);

 private:
  const std::size_t ceiling_;
  std::atomic<std::size_t> total_{0};
  std::mutex mutex_;
  std::unordered_map<const Holder*, std::weak_ptr<Holder>> holders_;
};

}  // namespace koravent::room
