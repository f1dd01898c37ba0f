#pragma once

#include <exception>
#include <mutex>
#include <utility>

namespace koravent {

// A value behind a blocking mutex that becomes unusable for good when a holder fails (throws)
// while holding it: the value may be half-changed, so every later lock() answers an empty
// guard and callers give their fixed refusal text instead of reading it.
template <class T>
class PoisonableMutex {
 public:
  class Guard {
   public:
    Guard() = default;
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          uncaught_at_lock_(other.uncaught_at_lock_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    ~Guard() {
      // Unwinding past the guard means the holder failed in the middle of a change.
      if (owner_ != nullptr && std::uncaught_exceptions() > uncaught_at_lock_) {
        owner_->poisoned_ = true;
      }
    }

    explicit operator bool() const { return owner_ != nullptr; }
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class PoisonableMutex;
    Guard(PoisonableMutex* owner, std::unique_lock<std::mutex> lock)
        : owner_(owner), lock_(std::move(lock)), uncaught_at_lock_(std::uncaught_exceptions()) {}

    PoisonableMutex* owner_ = nullptr;
    std::unique_lock<std::mutex> lock_;
    int uncaught_at_lock_ = 0;
  };

  PoisonableMutex() = default;
  explicit PoisonableMutex(T value) : value_(std::move(value)) {}
  PoisonableMutex(const PoisonableMutex&) = delete;
  PoisonableMutex& operator=(const PoisonableMutex&) = delete;

  // Blocks until the mutex is free; an empty guard when an earlier holder failed.
  Guard lock() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (poisoned_) return Guard();
    return Guard(this, std::move(lock));
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // written and read only while mutex_ is held
  T value_{};
};

}  // namespace koravent
