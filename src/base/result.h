#pragma once

#include <string>
#include <utility>
#include <variant>

namespace koravent {

// A failure as it reaches a caller at a module boundary: one fixed, user-facing text.
struct Failure {
  std::string text;
};

inline Failure fail(std::string text) {
  return Failure{std::move(text)};
}

// A value or a failure text. Small on purpose: bodies return it, boundaries turn it into replies.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const std::string& error() const { return std::get<Failure>(state_).text; }

 private:
  std::variant<T, Failure> state_;
};

// For bodies that succeed without a value.
struct Done {};

}  // namespace koravent
