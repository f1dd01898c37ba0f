#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace koravent::room {

// How many connections one room's server holds at once, and how long a new one may stay silent.
struct RoomConnectionLimits {
  // Every open connection, HTTP or socket.
  std::size_t connections = 512;
  // Of those, the places kept for upgraded sockets and for this computer (loopback): waiting
  // connections from elsewhere never hold more than `connections - reserve` places.
  std::size_t reserve = 64;
  // Connections from one address that have not upgraded.
  std::size_t waiting_per_address = 16;
  // Every connection from one address, upgraded or not.
  std::size_t per_address = SIZE_MAX;
  // A connection closes when no request begins within this time: after it opened, or after
  // the last answer on a kept-alive connection.
  std::chrono::milliseconds first_byte_deadline{5'000};
};

// Every open connection of one room's server, HTTP or socket, so the server can cap their
// number and close them all when the room stops.
class RoomConnections {
 public:
  class Member {
   public:
    virtual ~Member() = default;
    // Closes the connection soon: an idle one at once, a response in progress after it is
    // written. Safe to call from any thread.
    virtual void shut_down() = 0;
  };

  explicit RoomConnections(RoomConnectionLimits limits = {}) : limits_(limits) {}

  // Takes a new connection from `source` (an IPv4 address in host order) that has not
  // upgraded. False when the room is stopping or a limit is reached: the caller closes it.
  // Without `per_address_caps` (a trusted reverse proxy, which carries many clients) only the
  // total and the reserve apply.
  bool admit(const std::shared_ptr<Member>& member, std::uint32_t source,
             bool per_address_caps = true);
  // `to` takes the place of the upgraded connection `from`; an upgrade never needs a new place.
  // False when the room is stopping: the caller closes `to`.
  bool upgrade(const Member* from, const std::shared_ptr<Member>& to);
  // Gives the member's place back. Every member calls it at the latest from its destructor, so
  // a member that ends by an exception still leaves.
  void remove(const Member* member) noexcept;
  std::size_t size() const;

  // Refuses every later admission and shuts every member down.
  void shut_down_all();

 private:
  struct Place {
    std::weak_ptr<Member> member;
    std::uint32_t source = 0;
    bool upgraded = false;
  };

  bool has_room_for(std::uint32_t source, bool per_address_caps) const;
  void forget_waiting(std::uint32_t source);
  void forget_open(std::uint32_t source);

  const RoomConnectionLimits limits_;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::unordered_map<const Member*, Place> places_;
  // Connections that have not upgraded, by source address, and those not from loopback.
  std::unordered_map<std::uint32_t, std::size_t> waiting_by_source_;
  std::unordered_map<std::uint32_t, std::size_t> open_by_source_;
  std::size_t waiting_from_outside_ = 0;
};

}  // namespace koravent::room
