#include "services/accounts/admission/body_budget.h"

#include <utility>

namespace koravent::accounts {

BodyBudget::Reservation::Reservation(Reservation&& other) noexcept
    : budget_(std::move(other.budget_)), bytes_(other.bytes_), signed_in_(other.signed_in_) {}

BodyBudget::Reservation& BodyBudget::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    if (budget_) budget_->give_back(bytes_, signed_in_);
    budget_ = std::move(other.budget_);
    bytes_ = other.bytes_;
    signed_in_ = other.signed_in_;
  }
  return *this;
}

BodyBudget::Reservation::~Reservation() {
  if (budget_) budget_->give_back(bytes_, signed_in_);
}

std::optional<BodyBudget::Reservation> BodyBudget::reserve(std::size_t bytes, bool signed_in) {
  std::lock_guard lock(mutex_);
  std::size_t& held = signed_in ? signed_in_held_ : without_session_held_;
  const std::size_t limit = signed_in ? limits_.signed_in : limits_.without_session;
  if (bytes > limit - held) return std::nullopt;
  held += bytes;
  return Reservation(shared_from_this(), bytes, signed_in);
}

void BodyBudget::give_back(std::size_t bytes, bool signed_in) noexcept {
  std::lock_guard lock(mutex_);
  (signed_in ? signed_in_held_ : without_session_held_) -= bytes;
}

}  // namespace koravent::accounts
