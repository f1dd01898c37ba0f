#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "room/outgoing_frame.h"

namespace koravent::room {

// How many unread texts a room's socket may fall behind before it is closed.
inline constexpr std::size_t kRoomBroadcastCapacity = 128;

// The room's broadcast channel: every text sent reaches every subscribed receiver, in the
// order sent. A receiver that lets more than `capacity` texts pile up unread has fallen
// behind: it is told so once and gets nothing more. A text sent while nobody is subscribed is
// lost. Each text's frame is built once and shared by all receivers.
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

  explicit RoomBroadcast(std::size_t capacity);

  // `wake` is called on the sending thread, after the channel's lock is released, when a text
  // arrives for a receiver whose last take found nothing, and when the receiver falls behind;
  // it must only schedule the next take, and may still be called just after the receiver
  // closed.
  std::shared_ptr<Receiver> subscribe(std::function<void()> wake);

  // Delivers to every receiver; answers how many received it (0: the text is lost).
  std::size_t send(RoomText text);
  std::size_t send(RoomFrame frame);

  std::size_t receiver_count() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

class RoomBroadcast::Receiver {
 public:
  // The oldest unread text, or why there is none. Empty arranges one wake for the next text.
  Taken take();
  bool fell_behind() const;
  // Whether `text` (by identity) is still waiting to be taken.
  bool holds(const RoomText& text) const;
  // Leaves the channel; later takes answer Closed.
  void close();

 private:
  friend class RoomBroadcast;
  struct State {
    std::deque<RoomFrame> unread;
    std::shared_ptr<const std::function<void()>> wake;
    bool waiting = false;
    bool fell_behind = false;
    bool closed = false;
  };
  explicit Receiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<Shared> shared_;
  State state_;  // guarded by the channel's mutex
};

}  // namespace koravent::room
