#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "collaboration/room_broadcast.h"
#include "common/poisonable_mutex.h"

namespace koravent::collaboration {

// What revocation asks of a live socket connection: deliver the notice already broadcast to
// it, then close. Safe to call from any thread.
class RevocableConnection {
 public:
  virtual ~RevocableConnection() = default;
  virtual void end_after_notice(RoomText notice) = 0;
};

// Which live connections speak for which device id. A connection is bound to the first
// device id it uses; one id may be held by several connections of the same role link (the
// desktop's two media connections), never by connections of two different links, so a
// revoked or borrowed id cannot hide behind another link.
class DeviceBindings {
 public:
  // False when the id is held by a live connection of another link (or the lock is unusable):
  // the caller then ends its connection.
  bool bind(const std::string& device_id, const std::string& role_token,
            const std::shared_ptr<RevocableConnection>& connection);
  void unbind(const std::string& device_id, const RevocableConnection* connection);
  // Every live connection bound to the id (exact text).
  std::vector<std::shared_ptr<RevocableConnection>> bound_to(const std::string& device_id);

 private:
  struct Holder {
    std::string role_token;
    std::weak_ptr<RevocableConnection> connection;
    const RevocableConnection* identity = nullptr;
  };
  PoisonableMutex<std::unordered_map<std::string, std::vector<Holder>>> holders_;
};

}  // namespace koravent::collaboration
