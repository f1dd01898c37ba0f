#include "room/room_broadcast.h"

#include <algorithm>

namespace koravent::room {

// Seeing the writer take a text, or find nothing waiting, restarts the stall time. With nothing
// waiting, any one text is taken.
bool RoomBroadcast::Receiver::State::behind_with(std::size_t size, server::MonotonicInstant now,
                                                 const RoomBacklogLimits& limits) {
  if (unread.empty() || taken != taken_seen) {
    taken_seen = taken;
    taken_seen_at = now;
    if (unread.empty()) return false;
  } else if (now - taken_seen_at >= limits.stall) {
    return true;
  }
  return unread.size() >= limits.texts || unread_bytes + size > limits.bytes;
}

struct RoomBroadcast::Shared {
  explicit Shared(RoomBacklogLimits limits) : limits(limits) {}
  const RoomBacklogLimits limits;
  mutable std::mutex mutex;
  std::vector<Receiver*> receivers;
};

RoomBroadcast::RoomBroadcast(RoomBacklogLimits limits)
    : shared_(std::make_shared<Shared>(limits)) {}

std::shared_ptr<RoomBroadcast::Receiver> RoomBroadcast::subscribe(Reader reader,
                                                                  std::function<void()> wake) {
  std::shared_ptr<Receiver> receiver(new Receiver(shared_), [](Receiver* r) {
    r->close();
    delete r;
  });
  std::lock_guard lock(shared_->mutex);
  receiver->state_.reader = reader;
  receiver->state_.wake = std::make_shared<const std::function<void()>>(std::move(wake));
  shared_->receivers.push_back(receiver.get());
  return receiver;
}

std::size_t RoomBroadcast::send(RoomText text, server::MonotonicInstant now, Readers to,
                                const Receiver* sender) {
  return send(make_room_frame(std::move(text)), now, to, sender);
}

std::size_t RoomBroadcast::send(RoomFrame frame, server::MonotonicInstant now, Readers to,
                                const Receiver* sender) {
  std::vector<std::shared_ptr<const std::function<void()>>> to_wake;
  std::size_t delivered = 0;
  {
    std::lock_guard lock(shared_->mutex);
    for (Receiver* receiver : shared_->receivers) {
      auto& state = receiver->state_;
      if (state.fell_behind) continue;
      if ((to & readers(state.reader)) == 0 && receiver != sender) continue;
      ++delivered;
      if (state.behind_with(frame->size(), now, shared_->limits)) {
        // It will not catch up, so its backlog goes, and it is woken even in the middle of a
        // send so its connection can end now.
        state.fell_behind = true;
        state.unread.clear();
        state.unread_bytes = 0;
        state.waiting = false;
        to_wake.push_back(state.wake);
        continue;
      }
      state.unread_bytes += frame->size();
      state.unread.push_back(frame);
      if (state.waiting) {
        state.waiting = false;
        to_wake.push_back(state.wake);
      }
    }
  }
  // Outside the lock, so the receivers' takes are not held up while every wake is scheduled;
  // each wake is kept alive by its own reference even if its receiver closes meanwhile.
  for (const auto& wake : to_wake) (*wake)();
  return delivered;
}

std::size_t RoomBroadcast::receiver_count() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->receivers.size();
}

RoomBroadcast::Taken RoomBroadcast::Receiver::take() {
  std::lock_guard lock(shared_->mutex);
  if (state_.closed) return {Next::Closed};
  if (state_.fell_behind) return {Next::FellBehind};
  if (state_.unread.empty()) {
    state_.waiting = true;
    return {Next::Empty};
  }
  RoomFrame frame = std::move(state_.unread.front());
  state_.unread.pop_front();
  state_.unread_bytes -= frame->size();
  ++state_.taken;
  RoomText text = frame->text();
  return {Next::Text, std::move(text), std::move(frame)};
}

bool RoomBroadcast::Receiver::fell_behind() const {
  std::lock_guard lock(shared_->mutex);
  return state_.fell_behind;
}

bool RoomBroadcast::Receiver::holds(const RoomText& text) const {
  std::lock_guard lock(shared_->mutex);
  return std::any_of(state_.unread.begin(), state_.unread.end(),
                     [&text](const RoomFrame& frame) { return frame->text() == text; });
}

void RoomBroadcast::Receiver::close() {
  std::lock_guard lock(shared_->mutex);
  if (state_.closed) return;
  state_.closed = true;
  state_.unread.clear();
  state_.unread_bytes = 0;
  state_.wake = nullptr;
  auto& receivers = shared_->receivers;
  receivers.erase(std::remove(receivers.begin(), receivers.end(), this), receivers.end());
}

}  // namespace koravent::room
