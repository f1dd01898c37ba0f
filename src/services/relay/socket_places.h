#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/connection_source.h"

namespace koravent::relay {

// How many viewer (observer) and team (Coordinator, Event Lead) sockets the relay takes, over
// all its rooms. The rest of its sockets (kept_for_operators) no viewer or team socket ever
// takes: room creations and operator sockets always find a place there.
struct SocketLimits {
  // All viewers together: the relay's sockets less those kept from viewers (kept_from_viewers).
  std::size_t viewers = 18'000;
  // Viewers of one client address (an IPv6 client by its /64).
  std::size_t viewers_per_address = 100;
  // Viewer and team sockets together: the relay's sockets less kept_for_operators().
  std::size_t viewers_and_team = 19'000;
  // Team sockets of the rooms of one account.
  std::size_t team_per_account = 256;
};

// The part of the relay's `sockets` that viewers never take, so operators, team links and room
// creations still get in when a crowd holds every place viewers may: a tenth, at least one.
std::size_t kept_from_viewers(std::size_t sockets);
// The part that neither viewers nor team links take: a twentieth, at least one.
std::size_t kept_for_operators(std::size_t sockets);
// The limits of a relay of `sockets`.
SocketLimits socket_limits(std::size_t sockets, std::size_t viewers_per_address,
                           std::size_t team_per_account);

// The relay's count of viewer and team sockets: viewers in all and by client address, team
// sockets by account, both together. Safe to use from any thread; a place outlives the counter
// safely.
class SocketPlaces {
 public:
  // One socket's place: given back by give_back() or at its destruction. An empty place (an
  // operator's) gives nothing back.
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
    friend class SocketPlaces;
    struct Shared;
    Place(std::shared_ptr<Shared> shared, std::optional<server::ConnectionSource> client,
          std::string account)
        : shared_(std::move(shared)), client_(client), account_(std::move(account)) {}
    std::shared_ptr<Shared> shared_;
    // A viewer's client, or a team socket's account.
    std::optional<server::ConnectionSource> client_;
    std::string account_;
  };

  explicit SocketPlaces(SocketLimits limits);

  // A place for a viewer socket of the client (server::connection_source of its address), or
  // nothing when the relay's viewers, or that client's, or viewers and team together, hold all
  // theirs.
  std::optional<Place> take_viewer(const server::ConnectionSource& client);
  // A place for a team socket of a room of the account, or nothing when that account's team
  // sockets, or viewers and team together, hold all theirs.
  std::optional<Place> take_team(const std::string& account);
  std::size_t viewers() const;
  std::size_t team() const;

 private:
  std::shared_ptr<Place::Shared> shared_;
};

}  // namespace koravent::relay
