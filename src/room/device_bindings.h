#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/poisonable_mutex.h"
#include "room/room_broadcast.h"

namespace koravent::room {

// What revocation asks of a live socket connection: deliver the notice already broadcast to
// it, then close. Safe to call from any thread.
class RevocableConnection {
 public:
  virtual ~RevocableConnection() = default;
  virtual void end_after_notice(RoomText notice) = 0;
};

// Which role link owns each device id, and which live connections speak for it. An id belongs
// to the link of its first accepted frame for the room's life, whether or not that link still
// has a connection: a phone that learns the desktop's id from a snapshot cannot take it over
// while the desktop reconnects. One id may be held by several connections of its link (the
// desktop's two media connections).
class DeviceBindings {
 public:
  // Binds the id to the link of `role_token` unless another link owns it, and adds the
  // connection (when given) to those speaking for the id. False, changing nothing, when the id
  // belongs to another link or the lock is unusable.
  bool bind(const std::string& device_id, const std::string& role_token,
            const std::shared_ptr<RevocableConnection>& connection);
  // True when the id belongs to a link other than `role_token`'s (or the lock is unusable).
  bool owned_elsewhere(const std::string& device_id, const std::string& role_token);
  // The connection no longer speaks for the id; the id stays its link's.
  void unbind(const std::string& device_id, const RevocableConnection* connection);
  // Every live connection bound to the id (exact text).
  std::vector<std::shared_ptr<RevocableConnection>> bound_to(const std::string& device_id);

 private:
  struct Holder {
    std::weak_ptr<RevocableConnection> connection;
    const RevocableConnection* identity = nullptr;
  };
  struct Binding {
    std::string role_token;
    std::vector<Holder> holders;
  };
  PoisonableMutex<std::unordered_map<std::string, Binding>> bindings_;
};

}  // namespace koravent::room
