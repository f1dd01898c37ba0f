/*
 * Keeps one relay room: who holds a place in it, what its sockets are sent and when it is over. A
 * socket takes a place with admit(), hands in its session with attach() and gives the place back
 * with leave(); in between, its accepted frames go out through the shared broadcast. Presence and
 * the live count are guarded by mutex_, and the methods that send decide under that lock but send
 * after releasing it. end() happens once and is final: from then on admit() and attach() refuse.
 */
#include "services/relay/relay_room.h"

#include <boost/json/serialize.hpp>
#include <vector>

#include "room/frame_readers.h"
#include "room/room_roles.h"
#include "room/socket_close.h"
#include "services/relay/relay_descriptor.h"
#include "services/relay/room_creation_request.h"

namespace koravent::relay {

namespace {

// Shared by every room: a keep-alive costs each room one frame, however many sockets read it.
const room::RoomText& keep_alive_text() {
  static const room::RoomText text = std::make_shared<const std::string>(kKeepAliveText);
  return text;
}

room::RoomText heartbeat_acknowledgement(std::string_view message_id) {
  return std::make_shared<const std::string>(boost::json::serialize(boost::json::object{
      {"dravemil", "control"}, {"type", "heartbeat-ack"}, {"messageId", message_id}}));
}

}  // namespace

RelayRoom::RelayRoom(RelayRoomIdentity identity, server::MonotonicInstant created_at,
                     std::shared_ptr<std::atomic<std::size_t>> live,
                     std::shared_ptr<room::BacklogLedger> ledger)
    : identity_(std::move(identity)),
      created_at_(created_at),
      broadcast_(std::make_shared<room::RoomBroadcast>(kRelayBacklogLimits, std::move(ledger))),
      pending_queue_(std::make_shared<PoisonableMutex<std::deque<room::RoomText>>>()),
      live_(std::move(live)) {
  // Counting absence from creation gives a room joined only by viewers 60 minutes for its operator
  // to appear. The keep-alive stamp likewise puts the first one at least 5 seconds after creation.
  presence_.media_last_present = created_at;
  presence_.last_keep_alive = created_at;
  if (live_) ++*live_;
}

RelayRoom::~RelayRoom() {
  // Null once end() or leave_live_count() has counted the room out, so it is subtracted once,
  // whichever of the three comes first.
  if (live_) --*live_;
}

void RelayRoom::leave_live_count() {
  std::lock_guard lock(mutex_);
  if (live_) --*live_;
  live_.reset();
}

std::array<std::string_view, 4> RelayRoom::tokens() const {
  const auto& credentials = identity_.credentials;
  return {credentials.media_token, credentials.protocol_token, credentials.pastor_token,
          credentials.observer_token};
}

std::optional<std::string_view> RelayRoom::role_of(std::string_view token) const {
  const auto& credentials = identity_.credentials;
  if (token == credentials.media_token) return room::kMediaRole;
  if (token == credentials.protocol_token) return room::kProtocolRole;
  if (token == credentials.pastor_token) return room::kPastorRole;
  if (token == credentials.observer_token) return room::kObserverRole;
  return std::nullopt;
}

std::string_view RelayRoom::permitted_role(std::string_view role) const {
  const bool watches_only = identity_.feature == kInternetDisplayFeature &&
                            (role == room::kPastorRole || role == room::kProtocolRole);
  return watches_only ? room::kObserverRole : role;
}

room::RoomFeed RelayRoom::feed(std::string_view role) const {
  return {pending_queue_, broadcast_, room::reader_of_role(role)};
}

RelayRoom::Place RelayRoom::place_of(std::string_view role) {
  if (role == room::kMediaRole) return Place::media;
  if (role == room::kObserverRole) return Place::viewer;
  // Any role other than media and observer lands here, so a new role would draw on the team's
  // places unless it is given a case above.
  return Place::team;
}

// With 100 viewers and 70 team sockets this gives 106: the 64 reserved team places are left out
// and the 6 beyond them count. The comparison comes first because the unsigned subtraction would
// wrap below 64. The caller holds mutex_.
std::size_t RelayRoom::shared_taken() const {
  const std::size_t team = presence_.team_sockets;
  return presence_.viewer_sockets +
         (team > kRoomTeamSocketReserve ? team - kRoomTeamSocketReserve : 0);
}

bool RelayRoom::place_free(Place place) const {
  // There are 1,000 - 8 - 64 = 928 shared places. A full team of 128 takes 64 of them and leaves
  // viewers 864; when viewers hold all 928, the team still has its 64 and the operator 8.
  const bool shared_free = shared_taken() < kRoomSharedSockets;
  switch (place) {
    case Place::media:
      return presence_.media_sockets < kRoomMediaSocketLimit;
    case Place::team:
      return presence_.team_sockets < kRoomTeamSocketReserve ||
             (presence_.team_sockets < kRoomTeamSocketLimit && shared_free);
    case Place::viewer:
      break;
  }
  return shared_free;
}

// The reference points into presence_, so the caller holds mutex_ for as long as it uses it.
std::size_t& RelayRoom::count_of(Place place) {
  switch (place) {
    case Place::media:
      return presence_.media_sockets;
    case Place::team:
      return presence_.team_sockets;
    case Place::viewer:
      break;
  }
  return presence_.viewer_sockets;
}

std::optional<std::uint64_t> RelayRoom::admit(std::string_view role, server::MonotonicInstant now) {
  const Place place = place_of(role);
  std::lock_guard lock(mutex_);
  // Checked and counted under one lock, so two sockets arriving together cannot both take the last
  // place.
  if (presence_.ended_at || !place_free(place)) return std::nullopt;
  // Numbers are not reused within a room, so a late leave() cannot remove a newer socket.
  const std::uint64_t socket = presence_.next_socket++;
  presence_.sockets.emplace(socket, Socket{place, {}});
  ++count_of(place);
  presence_.joined = true;
  if (place == Place::media) {
    presence_.operated = true;
    presence_.media_last_present = now;
  }
  return socket;
}

bool RelayRoom::attach(std::uint64_t socket, std::weak_ptr<room::RevocableConnection> session) {
  std::lock_guard lock(mutex_);
  const auto found = presence_.sockets.find(socket);
  // If the room ended between admit() and attach(), end() found no session to close for this
  // socket; false hands that duty to the caller.
  if (presence_.ended_at || found == presence_.sockets.end()) return false;
  found->second.session = std::move(session);
  return true;
}

void RelayRoom::leave(std::uint64_t socket, server::MonotonicInstant now) {
  {
    std::lock_guard lock(mutex_);
    const auto found = presence_.sockets.find(socket);
    // Returning here on a repeated call keeps the unsigned counts from dropping below zero.
    if (found == presence_.sockets.end()) return;
    --count_of(found->second.place);
    if (found->second.place == Place::media) presence_.media_last_present = now;
    presence_.sockets.erase(found);
  }
  // Done after mutex_ is released, so the two locks are not held together; end() keeps to the same
  // rule.
  if (auto windows = rate_windows_.lock()) windows->erase(socket_key(socket));
}

void RelayRoom::pass_on(const room::RoomText& text, std::string_view type,
                        const boost::json::object& payload, server::MonotonicInstant now,
                        const room::RoomBroadcast::Receiver* sender) {
  room::pass_on(*pending_queue_, *broadcast_, text, type, payload, now, sender);
}

void RelayRoom::request_snapshot(const room::RoomText& text, server::MonotonicInstant now) {
  {
    std::lock_guard lock(mutex_);
    if (presence_.ended_at) return;
    const auto& last = presence_.last_snapshot_request;
    // With a request sent at 0 s, one at 0.4 s is kept and one at 0.7 s is dropped; the kept one
    // goes out at the first send_deferred_snapshot_request() from 1 s on.
    if (last && now - *last < kSnapshotRequestGap) {
      // Within the second: one request waits for its end, the rest ask for nothing more.
      if (!presence_.deferred_snapshot_request) presence_.deferred_snapshot_request = text;
      return;
    }
    presence_.last_snapshot_request = now;
  }
  broadcast_->send(text, now, room::readers(room::Reader::media));
}

void RelayRoom::send_deferred_snapshot_request(server::MonotonicInstant now) {
  room::RoomText text;
  {
    std::lock_guard lock(mutex_);
    const auto& last = presence_.last_snapshot_request;
    if (!presence_.deferred_snapshot_request || (last && now - *last < kSnapshotRequestGap)) {
      return;
    }
    text = std::move(presence_.deferred_snapshot_request);
    presence_.deferred_snapshot_request.reset();
    // A deferred request opens a new gap like a direct one, so the operator gets no second request
    // right behind it.
    presence_.last_snapshot_request = now;
  }
  broadcast_->send(text, now, room::readers(room::Reader::media));
}

void RelayRoom::acknowledge_heartbeat(std::string_view message_id, server::MonotonicInstant now,
                                      const room::RoomBroadcast::Receiver* sender) {
  // The 0 selects no group of readers, which leaves `sender` as the only receiver.
  broadcast_->send(heartbeat_acknowledgement(message_id), now, 0, sender);
}

void RelayRoom::keep_alive(server::MonotonicInstant now) {
  {
    std::lock_guard lock(mutex_);
    // An empty room leaves the stamp untouched, so a socket joining after a long quiet spell gets
    // a keep-alive at the next call.
    if (presence_.ended_at || presence_.sockets.empty()) return;
    const auto& last = presence_.last_keep_alive;
    if (last && now - *last < kKeepAlivePeriod) return;
    presence_.last_keep_alive = now;
  }
  broadcast_->send(keep_alive_text(), now);
}

bool RelayRoom::end(const room::RoomText& notice, server::MonotonicInstant now) {
  std::vector<std::shared_ptr<room::RevocableConnection>> sessions;
  {
    std::lock_guard lock(mutex_);
    if (presence_.ended_at) return false;
    // Set before the sessions are collected, under the same lock, so no socket can be admitted or
    // attached after the list is made.
    presence_.ended_at = now;
    if (live_) --*live_;
    live_.reset();
    presence_.deferred_snapshot_request.reset();
    for (const auto& [number, socket] : presence_.sockets) {
      // Sessions are held here and closed after the lock is released: a close that led back into
      // leave() would otherwise lock mutex_ a second time and deadlock. Those already destroyed
      // are skipped.
      if (auto session = socket.session.lock()) sessions.push_back(std::move(session));
    }
  }
  // Queued before the closes are asked for, since each session closes once it has delivered this
  // same text.
  if (notice) broadcast_->send(notice, now);
  // A text never sent: each session finds nothing to deliver and closes at once.
  const auto last_text = notice ? notice : std::make_shared<const std::string>();
  for (const auto& session : sessions)
    session->close_after_notice(last_text, room::kRoomUnavailable);
  // An ended room is only remembered for its links' answers: what it kept for its sockets is
  // given back, not just emptied.
  if (auto queue = pending_queue_->lock()) std::deque<room::RoomText>().swap(*queue);
  if (auto seen = replay_guard_.lock()) std::unordered_set<std::string>().swap(*seen);
  if (auto windows = rate_windows_.lock()) room::RateLimitWindows().swap(*windows);
  device_bindings_.forget_all();
  return true;
}

bool RelayRoom::ended() const {
  std::lock_guard lock(mutex_);
  return presence_.ended_at.has_value();
}

std::optional<server::MonotonicInstant> RelayRoom::ended_at() const {
  std::lock_guard lock(mutex_);
  return presence_.ended_at;
}

bool RelayRoom::media_connected() const {
  std::lock_guard lock(mutex_);
  return presence_.media_sockets > 0;
}

bool RelayRoom::joined() const {
  std::lock_guard lock(mutex_);
  return presence_.joined;
}

bool RelayRoom::holds_account_place(server::MonotonicInstant now) const {
  if (now - created_at_ >= kRelayRoomLifetime) return false;
  std::lock_guard lock(mutex_);
  return !presence_.ended_at && !over_by_presence(now);
}

std::optional<server::MonotonicInstant> RelayRoom::operator_gone_since() const {
  std::lock_guard lock(mutex_);
  if (presence_.ended_at || !presence_.operated || presence_.media_sockets > 0) {
    return std::nullopt;
  }
  return presence_.media_last_present;
}

// The caller holds mutex_. A joined room is measured by the operator's absence alone, so viewers
// do not keep it going: with the last media socket gone at minute 20, it is over at minute 80.
bool RelayRoom::over_by_presence(server::MonotonicInstant now) const {
  if (!presence_.joined) return now - created_at_ >= kUnjoinedRoomLifetime;
  return presence_.media_sockets == 0 && now - presence_.media_last_present >= kMediaAbsenceLimit;
}

bool RelayRoom::over(server::MonotonicInstant now) const {
  // created_at_ is const, so the 12-hour test needs no lock and holds even with the operator
  // connected.
  if (now - created_at_ >= kRelayRoomLifetime) return true;
  std::lock_guard lock(mutex_);
  return over_by_presence(now);
}

// leave() erases a socket's rate window by this text, so windows must be stored under the same key
// or they outlive their socket.
std::string socket_key(std::uint64_t socket) {
  return std::to_string(socket);
}

}  // namespace koravent::relay
