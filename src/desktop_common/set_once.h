#pragma once

#include <functional>
#include <mutex>
#include <optional>

namespace koravent {

// A process-wide cell that is written at most once; the first writer wins and every later
// reader sees that value.
template <class T>
class SetOnce {
 public:
  std::optional<T> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  // Returns false when a value was already set (the new one is dropped).
  bool set(T value) {
    std::lock_guard lock(mutex_);
    if (value_) return false;
    value_ = std::move(value);
    return true;
  }

  // The value, creating it with make() when unset; concurrent callers agree on one value.
  T get_or_init(const std::function<T()>& make) {
    std::lock_guard lock(mutex_);
    if (!value_) value_ = make();
    return *value_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<T> value_;
};

}  // namespace koravent
