#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/poisonable_mutex.h"
#include "room/room_broadcast.h"
#include "room/socket_close.h"

namespace koravent::room {

// What revocation asks of a live socket connection: deliver the notice already broadcast to
// it, then close. Safe to call from any thread.
class RevocableConnection {
 public:
  virtual ~RevocableConnection() = default;
  virtual void end_after_notice(RoomText notice) = 0;
  // The same, closing with `close`'s close frame instead of dropping the connection; a notice
  // never sent (an empty text) closes at once. A connection that cannot send one just ends.
  virtual void close_after_notice(RoomText notice, SocketClose /*close*/) {
    end_after_notice(std::move(notice));
  }
};

// Device ids a room keeps at most, like the replay guard's message ids: every viewer may choose
// a new one, so the table must not grow with them.
inline constexpr std::size_t kDeviceBindingLimit = 4'096;

// Which role link owns each device id, and which live connections speak for it. An id belongs
// to the link of its first accepted frame while the room keeps it, whether or not that link
// still has a connection: a phone that learns the desktop's id from a snapshot cannot take it
// over while the desktop reconnects. One id may be held by several connections of its link
// (the desktop's two media connections).
//
// At most `limit` ids are kept. A new id in a full table makes room by forgetting the id bound
// longest ago that no live connection holds: a viewer's first; a team device's only for a team
// or operator device, an operator device's only for another operator device. So a crowd of
// viewers never pushes out the operator's or the team's ids; when nothing may go, the new id is
// not bound.
class DeviceBindings {
 public:
  explicit DeviceBindings(std::size_t limit = kDeviceBindingLimit) : limit_(limit) {}

  // Binds the id to the link of `role_token` (a link of `role`) unless another link owns it,
  // and adds the connection (when given) to those speaking for the id. False, changing nothing,
  // when the id belongs to another link, the table is full of ids it may not push out, or the
  // lock is unusable.
  bool bind(const std::string& device_id, const std::string& role_token, std::string_view role,
            const std::shared_ptr<RevocableConnection>& connection);
  // True when the id belongs to a link other than `role_token`'s (or the lock is unusable).
  bool owned_elsewhere(const std::string& device_id, const std::string& role_token);
  // The connection no longer speaks for the id; the id stays its link's.
  void unbind(const std::string& device_id, const RevocableConnection* connection);
  // Every live connection bound to the id (exact text).
  std::vector<std::shared_ptr<RevocableConnection>> bound_to(const std::string& device_id);
  // How many ids are kept.
  std::size_t size();
  // Forgets every id and gives back what the table held (a room that has ended).
  void forget_all();

 private:
  // Whose ids may push out whose: viewers < team < operator.
  enum Rank : std::uint8_t { viewer_rank, team_rank, operator_rank, rank_count };
  struct Holder {
    std::weak_ptr<RevocableConnection> connection;
    const RevocableConnection* identity = nullptr;
  };
  using Order = std::list<const std::string*>;  // ids of one rank, bound longest ago first
  struct Binding {
    std::uint8_t link = 0;  // index into Table::links
    Rank rank = viewer_rank;
    std::vector<Holder> holders;
    Order::iterator place;  // in order[rank]
  };
  struct Table {
    std::vector<std::string> links;  // the role tokens seen: the room's four
    std::unordered_map<std::string, Binding> bindings;
    std::array<Order, rank_count> order;
  };

  static Rank rank_of(std::string_view role);
  static std::uint8_t link_index(Table& table, const std::string& role_token);
  static bool owns(const Table& table, const Binding& binding, const std::string& role_token);
  // Forgets one id nobody holds, of `rank` or below, lowest rank first; false when none.
  static bool make_room(Table& table, Rank rank);

  const std::size_t limit_;
  PoisonableMutex<Table> table_;
};

}  // namespace koravent::room
