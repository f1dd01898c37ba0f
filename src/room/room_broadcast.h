#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "room/backlog_ledger.h"
#include "room/outgoing_frame.h"
#include "server/clocks.h"

namespace koravent::room {

// When a socket's writer counts as behind for real: so many texts or bytes waiting unwritten,
// so many bytes waiting that went to it alone (its own frames coming back when nobody else
// reads them), or texts waiting while it has written nothing for the stall time. A burst that
// arrives before a writer gets its turn is none of these, so it never ends a connection that
// keeps reading; and what a stalled socket holds stays bounded.
struct RoomBacklogLimits {
  std::size_t texts = 4'096;
  std::size_t bytes = 4 * 1024 * 1024;
  std::size_t own_bytes = SIZE_MAX;
  std::chrono::milliseconds stall{30'000};
};

// The kinds of socket in a room, by what they read: the operator's (media), the team's
// (Event Lead, Coordinator) and the viewers' (observer). A set of them is a bit mask.
enum class Reader : std::uint8_t { media = 1, team = 2, viewer = 4 };
using Readers = std::uint8_t;
inline constexpr Readers kEveryReader = 7;
constexpr Readers readers(Reader reader) {
  return static_cast<Readers>(reader);
}

// The room's broadcast channel: every text sent reaches the receivers it is for, in the order
// sent. A receiver whose backlog passes the limits has fallen behind: it is told so once and
// gets nothing more; so has one the server's ledger lets go. A text sent while none of its
// receivers is subscribed is lost. Each text's frame is built once and shared by all
// receivers, and charged to the ledger, when there is one, while it lives.
class RoomBroadcast {
 public:
  class Receiver;

  // What a receiver's next take gives.
  enum class Next { Text, Empty, FellBehind, Closed };
  struct Taken {
    Next next = Next::Empty;
    RoomText text;
    RoomFrame frame;  // the text's frame, as every receiver shares it
  };

  explicit RoomBroadcast(RoomBacklogLimits limits = {},
                         std::shared_ptr<BacklogLedger> ledger = nullptr);

  // `wake` is called on the sending thread, after the channel's lock is released, when a text
  // arrives for a receiver whose last take found nothing, and when the receiver falls behind;
  // it must only schedule the next take, and may still be called just after the receiver
  // closed.
  std::shared_ptr<Receiver> subscribe(Reader reader, std::function<void()> wake);

  // Delivers to every receiver among `to`, and to `sender` (a connection's own receiver) even
  // when it is not among them; answers how many received it (0: the text is lost). `now` is
  // the monotonic time, by which stalled writers are told apart.
  std::size_t send(RoomText text, server::MonotonicInstant now, Readers to = kEveryReader,
                   const Receiver* sender = nullptr);
  std::size_t send(RoomFrame frame, server::MonotonicInstant now, Readers to = kEveryReader,
                   const Receiver* sender = nullptr);

  std::size_t receiver_count() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

class RoomBroadcast::Receiver : public BacklogLedger::Holder {
 public:
  // The oldest unread text, or why there is none. Empty arranges one wake for the next text.
  Taken take();
  bool fell_behind() const;
  // Whether `text` (by identity) is still waiting to be taken.
  bool holds(const RoomText& text) const;
  // Leaves the channel; later takes answer Closed.
  void close();

  std::size_t waiting_bytes() const override;
  // Falls behind now: its backlog goes and it is woken to end its connection.
  void let_go() override;

 private:
  friend class RoomBroadcast;
  struct Unread {
    RoomFrame frame;
    bool own = false;  // it went to this receiver alone
  };
  struct State {
    Reader reader = Reader::viewer;
    std::deque<Unread> unread;
    std::size_t unread_bytes = 0;
    std::size_t own_bytes = 0;
    std::uint64_t taken = 0;  // texts taken so far: the writer's progress
    // The progress last seen by a send, and when: with texts waiting and no take since, the
    // writer has been stalled at least since then.
    std::uint64_t taken_seen = 0;
    server::MonotonicInstant taken_seen_at{};
    std::shared_ptr<const std::function<void()>> wake;
    bool waiting = false;
    bool fell_behind = false;
    bool closed = false;

    // Whether one more frame of `size` bytes (`own`: for this receiver alone) would leave the
    // receiver behind for real.
    bool behind_with(std::size_t size, bool own, server::MonotonicInstant now,
                     const RoomBacklogLimits& limits);
    // Drops the backlog for good; the wake to call, if any.
    std::shared_ptr<const std::function<void()>> fall_behind();
  };
  explicit Receiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  void mirror_waiting();
  std::shared_ptr<Shared> shared_;
  State state_;  // guarded by the channel's mutex
  // state_.unread_bytes, readable without the channel's lock (by the ledger).
  std::atomic<std::size_t> waiting_bytes_{0};
};

}  // namespace koravent::room
