#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace koravent::collaboration {

// Every open connection of one room's server, HTTP or socket, so the server can cap their
// number and close them all when the room stops.
class RoomConnections {
 public:
  static constexpr std::size_t kMaxConnections = 512;

  class Member {
   public:
    virtual ~Member() = default;
    // Closes the connection soon: an idle one at once, a response in progress after it is
    // written. Safe to call from any thread.
    virtual void shut_down() = 0;
  };

  // False when the room is stopping: the caller closes the connection itself.
  bool add(const std::shared_ptr<Member>& member);
  void remove(const Member* member);
  std::size_t size() const;
  bool full() const { return size() >= kMaxConnections; }

  // Refuses every later add and shuts every member down.
  void shut_down_all();

 private:
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::unordered_map<const Member*, std::weak_ptr<Member>> members_;
};

}  // namespace koravent::collaboration
