/*
 * Keeps one locked table that ties each device id to a link, and one list per rank that orders the
 * ids by when they were last bound. The map and the lists point at each other: a list entry is the
 * address of a map key, and a binding remembers its own list position. The two must therefore
 * change together, as they do when an id is added or pushed out. Connections are held weakly, so
 * the table never keeps one alive, and dead ones are dropped when their id is next touched by a
 * bind, an unbind or a search for room.
 */
#include "room/device_bindings.h"

#include <algorithm>

#include "room/frame_readers.h"

namespace koravent::room {
namespace {

template <class Holders>
void forget_gone(Holders& holders) {
  std::erase_if(holders, [](const auto& holder) { return holder.connection.expired(); });
}

}  // namespace

DeviceBindings::Rank DeviceBindings::rank_of(std::string_view role) {
  switch (reader_of_role(role)) {
    case Reader::media:
      return operator_rank;
    case Reader::team:
      return team_rank;
    case Reader::viewer:
      break;
  }
  return viewer_rank;
}

// Indexes stay valid because tokens are only appended. They fit a byte while the table sees no
// more than 256 different tokens.
std::uint8_t DeviceBindings::link_index(Table& table, const std::string& role_token) {
  const auto found = std::find(table.links.begin(), table.links.end(), role_token);
  if (found != table.links.end()) return static_cast<std::uint8_t>(found - table.links.begin());
  table.links.push_back(role_token);
  return static_cast<std::uint8_t>(table.links.size() - 1);
}

// Compares the tokens themselves, so asking about a token never seen adds nothing to `links`.
bool DeviceBindings::owns(const Table& table, const Binding& binding,
                          const std::string& role_token) {
  return table.links[binding.link] == role_token;
}

bool DeviceBindings::make_room(Table& table, Rank rank) {
  // For a team device this searches `order[0]`, then `order[1]`, and never the operator's list.
  for (int lower = viewer_rank; lower <= rank; ++lower) {
    auto& order = table.order[lower];
    // Ids still held are met at most once: they go to the back, being in use.
    for (std::size_t left = order.size(); left > 0; --left) {
      const auto found = table.bindings.find(*order.front());
      forget_gone(found->second.holders);
      if (found->second.holders.empty()) {
        // The list entry goes first, since it points at the key that the erase destroys.
        order.pop_front();
        table.bindings.erase(found);
        return true;
      }
      order.splice(order.end(), order, order.begin());
    }
  }
  return false;
}

bool DeviceBindings::bind(const std::string& device_id, const std::string& role_token,
                          std::string_view role,
                          const std::shared_ptr<RevocableConnection>& connection) {
  auto table = table_.lock();
  if (!table) return false;
  auto found = table->bindings.find(device_id);
  if (found == table->bindings.end()) {
    const Rank rank = rank_of(role);
    if (table->bindings.size() >= limit_ && !make_room(*table, rank)) return false;
    found = table->bindings.emplace(device_id, Binding{link_index(*table, role_token), rank}).first;
    auto& order = table->order[rank];
    // An unordered_map keeps its elements in place when it rehashes, so the key's address stays
    // good until the id is erased.
    found->second.place = order.insert(order.end(), &found->first);
  } else if (!owns(*table, found->second, role_token)) {
    return false;
  } else {
    auto& order = table->order[found->second.rank];
    // Splicing moves the entry without invalidating `place`. The rank stays that of the first
    // binding.
    order.splice(order.end(), order, found->second.place);
  }
  auto& holders = found->second.holders;
  forget_gone(holders);
  if (connection) holders.push_back(Holder{connection, connection.get()});
  return true;
}

bool DeviceBindings::owned_elsewhere(const std::string& device_id, const std::string& role_token) {
  auto table = table_.lock();
  if (!table) return true;
  const auto found = table->bindings.find(device_id);
  return found != table->bindings.end() && !owns(*table, found->second, role_token);
}

void DeviceBindings::unbind(const std::string& device_id, const RevocableConnection* connection) {
  auto table = table_.lock();
  if (!table) return;
  const auto found = table->bindings.find(device_id);
  if (found == table->bindings.end()) return;
  std::erase_if(found->second.holders, [connection](const Holder& holder) {
    // A connection that bound the id more than once loses all its entries here.
    return holder.identity == connection || holder.connection.expired();
  });
}

std::vector<std::shared_ptr<RevocableConnection>> DeviceBindings::bound_to(
    const std::string& device_id) {
  std::vector<std::shared_ptr<RevocableConnection>> live;
  auto table = table_.lock();
  if (!table) return live;
  const auto found = table->bindings.find(device_id);
  if (found == table->bindings.end()) return live;
  for (const auto& holder : found->second.holders) {
    // The shared pointers keep these connections alive after the lock is released, so the caller
    // can act on them without holding it.
    if (auto connection = holder.connection.lock()) live.push_back(std::move(connection));
  }
  return live;
}

std::size_t DeviceBindings::size() {
  auto table = table_.lock();
  return table ? table->bindings.size() : 0;
}

void DeviceBindings::forget_all() {
  Table emptied;
  {
    auto table = table_.lock();
    if (!table) return;
    std::swap(*table, emptied);
  }
  // `emptied` is freed here, outside the lock.
}

}  // namespace koravent::room
