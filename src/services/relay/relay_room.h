#pragma once

#include <array>
#include <atomic>
#include <boost/json/object.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/poisonable_mutex.h"
#include "room/device_bindings.h"
#include "room/replay_guard.h"
#include "room/room_broadcast.h"
#include "room/room_frame_handler.h"
#include "room/room_ids.h"
#include "room/room_rate_limit.h"
#include "server/clocks.h"

namespace koravent::relay {

inline constexpr std::size_t kRoomSocketLimit = 1'000;
// Places of the operator's (media) link and places kept for the team's role links (Coordinator
// and Event Lead): viewers never take them, so a crowd on the public link cannot lock the
// operator or the team out. Team sockets beyond their reserve share the viewers' places, up to
// the team's limit.
inline constexpr std::size_t kRoomMediaSocketLimit = 8;
inline constexpr std::size_t kRoomTeamSocketReserve = 64;
inline constexpr std::size_t kRoomTeamSocketLimit = 128;
inline constexpr std::size_t kRoomSharedSockets =
    kRoomSocketLimit - kRoomMediaSocketLimit - kRoomTeamSocketReserve;
// What one relay socket may have waiting to be written (room_broadcast.h): at most 64 KiB of
// it frames that went to that socket alone, such as the acknowledgements of its heartbeats.
inline constexpr room::RoomBacklogLimits kRelayBacklogLimits{4'096, 4 * 1024 * 1024, 64 * 1024,
                                                             std::chrono::seconds(30)};
// Every socket of a live room gets a keep-alive this often, so a page that hears nothing for
// much longer knows its link is gone.
inline constexpr std::chrono::seconds kKeepAlivePeriod{5};
// The relay's own texts: the keep-alive, and what answers a heartbeat instead of its echo.
inline constexpr std::string_view kKeepAliveText = R"({"dravemil":"control","type":"keep-alive"})";
// A room whose operator has been gone this long is over.
inline constexpr std::chrono::minutes kMediaAbsenceLimit{60};
// A room that no socket has joined within this time is over.
inline constexpr std::chrono::minutes kUnjoinedRoomLifetime{10};
// A room whose operator has been gone this long may be ended to make way for a new room of its
// account: longer than an operator's socket takes to come back after a dropped connection.
inline constexpr std::chrono::seconds kReplaceableAfter{30};
// The operator is asked for a snapshot at most once in this time.
inline constexpr std::chrono::seconds kSnapshotRequestGap{1};

// Who made a room, for what, and its ids.
struct RelayRoomIdentity {
  std::string id;  // hyphenated UUID v4; the envelopes' `sessionId`
  std::string account;
  std::string feature;
  room::RoomCredentials credentials;
};

// One relay room: its four links, its traffic state and its live sockets. Each text goes to
// the sockets that read it (frame_readers.h): what only the operator needs (snapshot requests)
// reaches nobody else. Safe to use from any thread.
class RelayRoom {
 public:
  // `live` counts the relay's rooms that have not ended: the room is counted in it from here
  // until it ends or leaves the count.
  // `ledger`: the relay's count of queued bytes, which the room's frames are charged to.
  RelayRoom(RelayRoomIdentity identity, server::MonotonicInstant created_at,
            std::shared_ptr<std::atomic<std::size_t>> live = nullptr,
            std::shared_ptr<room::BacklogLedger> ledger = nullptr);
  ~RelayRoom();
  RelayRoom(const RelayRoom&) = delete;
  RelayRoom& operator=(const RelayRoom&) = delete;

  const std::string& id() const { return identity_.id; }
  const std::string& account() const { return identity_.account; }
  const room::RoomCredentials& credentials() const { return identity_.credentials; }
  server::MonotonicInstant created_at() const { return created_at_; }

  // Its four link tokens.
  std::array<std::string_view, 4> tokens() const;
  // The role of one of the room's four tokens (exact text), or nothing.
  std::optional<std::string_view> role_of(std::string_view token) const;
  // The role whose rights a link's frames are checked with: in an internet display room the
  // pastor's and protocol's links only watch, as an observer does.
  std::string_view permitted_role(std::string_view role) const;
  // What a new socket of the role replays and follows.
  room::RoomFeed feed(std::string_view role) const;

  // Takes a place for a socket of the role: its number, or nothing when the room has ended or
  // the role's places are taken (8 media; 64 team places and then the shared ones, 128 team
  // sockets at most; viewers only the shared ones).
  std::optional<std::uint64_t> admit(std::string_view role, server::MonotonicInstant now);
  // The live session of an admitted socket, so the room's end can close it. False when the room
  // ended meanwhile: the caller closes the session.
  bool attach(std::uint64_t socket, std::weak_ptr<room::RevocableConnection> session);
  // Gives the place back; a second call changes nothing.
  void leave(std::uint64_t socket, server::MonotonicInstant now);

  // An accepted envelope: into the pending queue as its type says, and to its sender (`sender`,
  // its socket's receiver) and the sockets that read its type, under the queue's lock, so a
  // socket joining meanwhile gets it exactly once.
  void pass_on(const room::RoomText& text, std::string_view type,
               const boost::json::object& payload, server::MonotonicInstant now,
               const room::RoomBroadcast::Receiver* sender);
  // An accepted "request-snapshot": to the media sockets only, at most once a second; one
  // arriving inside the second waits for its end.
  void request_snapshot(const room::RoomText& text, server::MonotonicInstant now);
  // Sends the waiting snapshot request once its second is over.
  void send_deferred_snapshot_request(server::MonotonicInstant now);
  // An accepted heartbeat from the socket whose receiver is `sender`: only it hears back, and
  // only a short acknowledgement naming the heartbeat's message id, never the heartbeat.
  void acknowledge_heartbeat(std::string_view message_id, server::MonotonicInstant now,
                             const room::RoomBroadcast::Receiver* sender);
  // Sends every socket the keep-alive when the last one went kKeepAlivePeriod ago or more.
  void keep_alive(server::MonotonicInstant now);

  // Ends the room: `notice` (when given) goes to every socket, and each socket closes once it
  // has sent it (2 s at most) with the close a page reads as the room's end (4404
  // "room-unavailable"); without one they close so at once. What the room kept for its sockets
  // (device ids, rate windows, queues, message ids) goes: only its links' answers remain. False
  // when it had ended already.
  bool end(const room::RoomText& notice, server::MonotonicInstant now);
  // Takes the room out of the live count before it ends: a room that is about to end to make
  // way for a new one.
  void leave_live_count();
  bool ended() const;
  std::optional<server::MonotonicInstant> ended_at() const;
  bool media_connected() const;
  // Whether any socket has ever taken a place in it.
  bool joined() const;
  // Whether it takes one of its account's places: from its creation until it ends (or is over,
  // and ends at the next housekeeping), joined or not.
  bool holds_account_place(server::MonotonicInstant now) const;
  // Since when its operator, once connected, has been gone; nothing while an operator socket is
  // connected or when none ever was (a room being set up).
  std::optional<server::MonotonicInstant> operator_gone_since() const;
  // Its 12 hours are over, no media socket has been connected for 60 minutes, or nobody joined
  // it within its first 10 minutes.
  bool over(server::MonotonicInstant now) const;

  room::ReplayGuard& replay_guard() { return replay_guard_; }
  PoisonableMutex<room::RateLimitWindows>& rate_windows() { return rate_windows_; }
  room::DeviceBindings& device_bindings() { return device_bindings_; }

 private:
  enum class Place { media, team, viewer };
  struct Socket {
    Place place = Place::viewer;
    std::weak_ptr<room::RevocableConnection> session;
  };
  struct Presence {
    std::unordered_map<std::uint64_t, Socket> sockets;
    std::uint64_t next_socket = 1;
    std::size_t media_sockets = 0;
    std::size_t team_sockets = 0;
    std::size_t viewer_sockets = 0;
    bool joined = false;
    bool operated = false;  // an operator socket has joined
    server::MonotonicInstant media_last_present;
    std::optional<server::MonotonicInstant> ended_at;
    std::optional<server::MonotonicInstant> last_snapshot_request;
    room::RoomText deferred_snapshot_request;
    std::optional<server::MonotonicInstant> last_keep_alive;
  };

  static Place place_of(std::string_view role);
  // The shared places taken: every viewer and the team sockets beyond the team's reserve.
  std::size_t shared_taken() const;
  // Its 12 hours aside: over by its presence, under the lock.
  bool over_by_presence(server::MonotonicInstant now) const;
  bool place_free(Place place) const;
  std::size_t& count_of(Place place);

  const RelayRoomIdentity identity_;
  const server::MonotonicInstant created_at_;
  std::shared_ptr<room::RoomBroadcast> broadcast_;
  std::shared_ptr<PoisonableMutex<std::deque<room::RoomText>>> pending_queue_;
  room::ReplayGuard replay_guard_;
  PoisonableMutex<room::RateLimitWindows> rate_windows_;
  room::DeviceBindings device_bindings_;
  mutable std::mutex mutex_;
  Presence presence_;                               // guarded by mutex_
  std::shared_ptr<std::atomic<std::size_t>> live_;  // guarded by mutex_; null once out of it
};

// The rate window key of a socket.
std::string socket_key(std::uint64_t socket);

}  // namespace koravent::relay
