#include "room/device_bindings.h"

#include <algorithm>

namespace koravent::room {

bool DeviceBindings::bind(const std::string& device_id, const std::string& role_token,
                          const std::shared_ptr<RevocableConnection>& connection) {
  auto bindings = bindings_.lock();
  if (!bindings) return false;
  auto [binding, first] = bindings->try_emplace(device_id, Binding{role_token, {}});
  if (!first && binding->second.role_token != role_token) return false;
  auto& holders = binding->second.holders;
  std::erase_if(holders, [](const Holder& holder) { return holder.connection.expired(); });
  if (connection) holders.push_back(Holder{connection, connection.get()});
  return true;
}

bool DeviceBindings::owned_elsewhere(const std::string& device_id, const std::string& role_token) {
  auto bindings = bindings_.lock();
  if (!bindings) return true;
  auto found = bindings->find(device_id);
  return found != bindings->end() && found->second.role_token != role_token;
}

void DeviceBindings::unbind(const std::string& device_id, const RevocableConnection* connection) {
  auto bindings = bindings_.lock();
  if (!bindings) return;
  auto found = bindings->find(device_id);
  if (found == bindings->end()) return;
  std::erase_if(found->second.holders, [connection](const Holder& holder) {
    return holder.identity == connection || holder.connection.expired();
  });
}

std::vector<std::shared_ptr<RevocableConnection>> DeviceBindings::bound_to(
    const std::string& device_id) {
  std::vector<std::shared_ptr<RevocableConnection>> live;
  auto bindings = bindings_.lock();
  if (!bindings) return live;
  auto found = bindings->find(device_id);
  if (found == bindings->end()) return live;
  for (const auto& holder : found->second.holders) {
    if (auto connection = holder.connection.lock()) live.push_back(std::move(connection));
  }
  return live;
}

}  // namespace koravent::room
