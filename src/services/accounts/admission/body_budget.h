#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

namespace koravent::accounts {

// How many bytes of request bodies the service holds at once across all its connections, in two
// shares: one for callers with a verified session, one for everyone else, so that neither can
// crowd the other out.
struct BodyBudgetLimits {
  std::size_t signed_in = 48 * 1024 * 1024;
  std::size_t without_session = 16 * 1024 * 1024;
};

// The bytes that bodies being read or answered hold, against the limits. A body takes its
// place before its first byte is read and gives it back when its request is done.
class BodyBudget : public std::enable_shared_from_this<BodyBudget> {
 public:
  // One body's bytes, given back when it goes.
  class Reservation {
   public:
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&& other) noexcept;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation();

   private:
    friend class BodyBudget;
    Reservation(std::shared_ptr<BodyBudget> budget, std::size_t bytes, bool signed_in)
        : budget_(std::move(budget)), bytes_(bytes), signed_in_(signed_in) {}

    std::shared_ptr<BodyBudget> budget_;
    std::size_t bytes_ = 0;
    bool signed_in_ = false;
  };

  explicit BodyBudget(BodyBudgetLimits limits) : limits_(limits) {}

  // A place for a body of `bytes` in its caller's share; none when that share is used up.
  std::optional<Reservation> reserve(std::size_t bytes, bool signed_in);

 private:
  void give_back(std::size_t bytes, bool signed_in) noexcept;

  const BodyBudgetLimits limits_;
  std::mutex mutex_;
  std::size_t signed_in_held_ = 0;
  std::size_t without_session_held_ = 0;
};

}  // namespace koravent::accounts
