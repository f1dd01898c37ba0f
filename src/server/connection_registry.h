#pragma once

#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "server/clocks.h"
#include "server/connection_source.h"
#include "server/recent_progress.h"

namespace koravent::server {

// How many connections one server holds at once, and how long a new one may stay silent.
struct ConnectionLimits {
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

// Every open connection of one server, HTTP or socket, so the server can cap their
// number and close them all when it stops.
//
// When the table has no place for a newcomer, a socket the server has refused gives its place up
// first (and when the newcomer's address has used its share, that address's own oldest refused
// socket does, so a client's lingering refusals never shut out its next try); then, of the
// connections without a complete request, the one that made the least progress lately (one that
// never sent a byte first, then the one quiet longest; a trickle outlasts one that stopped): idle
// or slow clients, and clients that keep coming back to be refused, cannot keep new ones out, and a
// connection receiving its request at a working pace, one whose request is being answered, or an
// upgraded socket is never closed for a newcomer. A newcomer from elsewhere only takes the place of
// another waiting connection from elsewhere, so the reserve stays this computer's.
class ConnectionRegistry {
 public:
  class Member {
   public:
    virtual ~Member() = default;
    // Closes the connection soon: an idle one at once, a response in progress after it is
    // written. Safe to call from any thread.
    virtual void shut_down() = 0;
  };

  explicit ConnectionRegistry(ConnectionLimits limits = {}) : limits_(limits) {}

  // Takes a new connection from `peer` that has not upgraded and waits for its first request.
  // False when the server is stopping, the address has used its share and has no refused socket
  // to give up, or no place is free or can be freed: the caller closes it. Without
  // `per_address_caps` (a trusted reverse proxy, which carries many clients) only the total and the
  // reserve apply.
  bool admit(const std::shared_ptr<Member>& member, const boost::asio::ip::address& peer,
             bool per_address_caps = true);
  // The member has read a whole request, or answers one on its header alone: its place is no
  // longer given up for a newcomer. Nothing when it has already left the line.
  void request_read(const Member* member);
  // The member waits for its next request (or the rest of one) again, having been served.
  void awaiting_request(const Member* member);
  // `bytes` more of the member's request arrived at `now` (the steady clock's): what ranks it
  // when a place must be freed.
  void progressed(const Member* member, std::size_t bytes, MonotonicInstant now);
  // `to` takes the place of the upgraded connection `from`; an upgrade never needs a new place.
  // False when the server is stopping: the caller closes `to`.
  bool upgrade(const Member* from, const std::shared_ptr<Member>& to);
  // The upgraded member is a socket the server turned away, waiting only for its closing
  // handshake: it is the first to give its place up for a newcomer, and until it leaves it
  // counts as one of its address's waiting connections.
  void refused(const Member* member);
  // The member came through a trusted proxy (admitted without the per-address caps) and its
  // request speaks for `client`: from now on it counts as that client's, under every cap. False,
  // changing nothing, when that client has used its share; the caller refuses the request.
  // Nothing changes when the member already counts for the client.
  bool client_known(const Member* member, const boost::asio::ip::address& client);
  // Gives the member's place back. Every member calls it at the latest from its destructor, so
  // a member that ends by an exception still leaves.
  void remove(const Member* member) noexcept;
  std::size_t size() const;

  // Refuses every later admission and shuts every member down.
  void shut_down_all();

 private:
  struct Place {
    std::weak_ptr<Member> member;
    ConnectionSource source;
    bool upgraded = false;
    // Its turn in the line of connections awaiting a request; 0 while it has one.
    std::uint64_t awaiting_since = 0;
    // What of its request arrived lately.
    RecentProgress progress{MonotonicInstant{}};
    // Its turn in the line of refused sockets; 0 unless refused.
    std::uint64_t refused_since = 0;
  };
  using Line = std::map<std::uint64_t, const Member*>;

  bool address_has_share(const ConnectionSource& source) const;
  bool free_share_of(const ConnectionSource& source,
                     std::vector<std::shared_ptr<Member>>& given_up);
  bool has_place_for(const ConnectionSource& source) const;
  bool free_place_for(const ConnectionSource& source, std::shared_ptr<Member>& given_up,
                      MonotonicInstant now);
  const Place* least_progress(const Line& line, MonotonicInstant now) const;
  static bool gives_way_before(const Place& a, const Place& b);
  Line& line_of(const ConnectionSource& source);
  void join_line(Place& place, const Member* member);
  void leave_line(Place& place);
  void join_refused_line(const Place& place, const Member* member);
  void leave_refused_line(const Place& place);
  void erase(std::unordered_map<const Member*, Place>::iterator found);
  void count_waiting(const ConnectionSource& source);
  void forget_waiting(const ConnectionSource& source);
  void forget_open(const ConnectionSource& source);
  // Whether the place counts among its address's waiting connections.
  static bool counted_waiting(const Place& place) {
    return !place.upgraded || place.refused_since != 0;
  }

  const ConnectionLimits limits_;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::unordered_map<const Member*, Place> places_;
  // Connections that have not upgraded, by source address, and those not from loopback.
  std::unordered_map<ConnectionSource, std::size_t> waiting_by_source_;
  std::unordered_map<ConnectionSource, std::size_t> open_by_source_;
  std::size_t waiting_from_outside_ = 0;
  // Connections awaiting a request, oldest first, from elsewhere and from this computer.
  Line outside_line_;
  Line local_line_;
  // Refused sockets, oldest first, in all and by source address.
  Line refused_line_;
  std::unordered_map<ConnectionSource, Line> refused_by_source_;
  std::uint64_t last_turn_ = 0;
};

}  // namespace koravent::server
