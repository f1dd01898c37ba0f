/*
 * Keeps a list of weakly held connections per device id behind one poisonable lock. Binding and
 * unbinding both drop expired entries of the id they touch, so a connection that vanished without
 * unbinding does not block another link.
 */
#include "collaboration/device_bindings.h"

#include <algorithm>

namespace koravent::collaboration {

bool DeviceBindings::bind(const std::string& device_id, const std::string& role_token,
                          const std::shared_ptr<RevocableConnection>& connection) {
  auto holders = holders_.lock();
  if (!holders) return false;
  auto& list = (*holders)[device_id];
  std::erase_if(list, [](const Holder& holder) { return holder.connection.expired(); });
  for (const auto& holder : list) {
    // Expired holders are already gone, so only a live one with a different token refuses the
    // bind.
    if (holder.role_token != role_token) return false;
  }
  list.push_back(Holder{role_token, connection, connection.get()});
  return true;
}

void DeviceBindings::unbind(const std::string& device_id, const RevocableConnection* connection) {
  auto holders = holders_.lock();
  if (!holders) return;
  auto found = holders->find(device_id);
  if (found == holders->end()) return;
  std::erase_if(found->second, [connection](const Holder& holder) {
    // The raw pointer is compared, not dereferenced, so it still matches when the weak pointer has
    // expired.
    return holder.identity == connection || holder.connection.expired();
  });
  if (found->second.empty()) holders->erase(found);
}

std::vector<std::shared_ptr<RevocableConnection>> DeviceBindings::bound_to(
    const std::string& device_id) {
  std::vector<std::shared_ptr<RevocableConnection>> live;
  auto holders = holders_.lock();
  if (!holders) return live;
  auto found = holders->find(device_id);
  if (found == holders->end()) return live;
  for (const auto& holder : found->second) {
    // Strong references keep the connections alive for the caller after the lock is released.
    if (auto connection = holder.connection.lock()) live.push_back(std::move(connection));
  }
  return live;
}

}  // namespace koravent::collaboration
