#include "room/room_broadcast.h"

#include <algorithm>

namespace koravent::room {

struct RoomBroadcast::Shared {
  explicit Shared(std::size_t capacity) : capacity(capacity) {}
  const std::size_t capacity;
  mutable std::mutex mutex;
  std::vector<Receiver*> receivers;
};

RoomBroadcast::RoomBroadcast(std::size_t capacity) : shared_(std::make_shared<Shared>(capacity)) {}

std::shared_ptr<RoomBroadcast::Receiver> RoomBroadcast::subscribe(std::function<void()> wake) {
  std::shared_ptr<Receiver> receiver(new Receiver(shared_), [](Receiver* r) {
    r->close();
    delete r;
  });
  std::lock_guard lock(shared_->mutex);
  receiver->state_.wake = std::make_shared<const std::function<void()>>(std::move(wake));
  shared_->receivers.push_back(receiver.get());
  return receiver;
}

std::size_t RoomBroadcast::send(RoomText text) {
  return send(make_room_frame(std::move(text)));
}

std::size_t RoomBroadcast::send(RoomFrame frame) {
  std::vector<std::shared_ptr<const std::function<void()>>> to_wake;
  std::size_t delivered = 0;
  {
    std::lock_guard lock(shared_->mutex);
    for (Receiver* receiver : shared_->receivers) {
      auto& state = receiver->state_;
      if (state.fell_behind) continue;
      ++delivered;
      if (state.unread.size() >= shared_->capacity) {
        // Behind by more than the capacity: it will not catch up, so its backlog goes, and it
        // is woken even in the middle of a send so its connection can end now.
        state.fell_behind = true;
        state.unread.clear();
        state.waiting = false;
        to_wake.push_back(state.wake);
        continue;
      }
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
  state_.wake = nullptr;
  auto& receivers = shared_->receivers;
  receivers.erase(std::remove(receivers.begin(), receivers.end(), this), receivers.end());
}

}  // namespace koravent::room
