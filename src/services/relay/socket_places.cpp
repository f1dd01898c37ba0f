#include "services/relay/viewer_places.h"

#include <algorithm>

namespace koravent::relay {

struct ViewerPlaces::Place::Shared {
  explicit Shared(ViewerLimits limits) : limits(limits) {}
  const ViewerLimits limits;
  mutable std::mutex mutex;
  std::size_t taken = 0;
  std::unordered_map<server::ConnectionSource, std::size_t>
      by_client;  // only clients holding places
};

std::size_t kept_from_viewers(std::size_t sockets) {
  return std::max<std::size_t>(1, (sockets + 9) / 10);
}

ViewerPlaces::Place::Place(Place&& other) noexcept
    : shared_(std::move(other.shared_)), client_(other.client_) {}

ViewerPlaces::Place& ViewerPlaces::Place::operator=(Place&& other) noexcept {
  if (this != &other) {
    give_back();
    shared_ = std::move(other.shared_);
    client_ = other.client_;
  }
  return *this;
}

ViewerPlaces::Place::~Place() {
  give_back();
}

void ViewerPlaces::Place::give_back() noexcept {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    --shared_->taken;
    const auto found = shared_->by_client.find(client_);
    if (found != shared_->by_client.end() && --found->second == 0) {
      shared_->by_client.erase(found);
    }
  }
  shared_.reset();
}

ViewerPlaces::ViewerPlaces(ViewerLimits limits)
    : shared_(std::make_shared<Place::Shared>(limits)) {}

std::optional<ViewerPlaces::Place> ViewerPlaces::take(const server::ConnectionSource& client) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->taken >= shared_->limits.total) return std::nullopt;
  const auto found = shared_->by_client.find(client);
  if (found != shared_->by_client.end() && found->second >= shared_->limits.per_address) {
    return std::nullopt;
  }
  ++shared_->by_client[client];
  ++shared_->taken;
  return Place(shared_, client);
}

std::size_t ViewerPlaces::taken() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->taken;
}

}  // namespace koravent::relay
