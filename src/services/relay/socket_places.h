#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "server/connection_source.h"

namespace koravent::relay {

// How many viewer (observer) sockets the relay takes, over all its rooms.
struct ViewerLimits {
  // All viewers together: the relay's sockets less those kept for the rest (kept_from_viewers).
  std::size_t total = 18'000;
  // Viewers of one client address (an IPv6 client by its /64).
  std::size_t per_address = 100;
};

// The part of the relay's `sockets` that viewers never take, so operators, team links and room
// creations still get in when a crowd holds every place viewers may: a tenth, at least one.
std::size_t kept_from_viewers(std::size_t sockets);

// The relay's count of viewer sockets, in all and by client address. Safe to use from any
// thread; a place outlives the counter safely.
class ViewerPlaces {
 public:
  // One viewer socket's place: given back by give_back() or at its destruction.
  class Place {
   public:
    Place() = default;
    Place(Place&& other) noexcept;
    Place& operator=(Place&& other) noexcept;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();
    void give_back() noexcept;

   private:
    friend class ViewerPlaces;
    struct Shared;
    Place(std::shared_ptr<Shared> shared, server::ConnectionSource client)
        : shared_(std::move(shared)), client_(client) {}
    std::shared_ptr<Shared> shared_;
    server::ConnectionSource client_;
  };

  explicit ViewerPlaces(ViewerLimits limits);

  // A place for a viewer socket of the client (server::connection_source of its address), or
  // nothing when the relay's viewers, or that client's, hold all theirs.
  std::optional<Place> take(const server::ConnectionSource& client);
  std::size_t taken() const;

 private:
  std::shared_ptr<Place::Shared> shared_;
};

}  // namespace koravent::relay
