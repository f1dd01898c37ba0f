#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace koravent {

// Wraps a one-shot answer so that it runs exactly once: with the value it is called with, or,
// when every copy is dropped without a call, with `if_dropped`. A callee that loses the
// callback (a window that goes away, a handler that is never run) then still answers, so no
// caller waits for ever. The fallback runs on the thread that drops the last copy.
template <class Value>
std::function<void(Value)> answer_once(std::function<void(Value)> answer, Value if_dropped) {
  struct State {
    std::function<void(Value)> answer;
    Value if_dropped;
    std::atomic<bool> given{false};

    State(std::function<void(Value)> a, Value d) : answer(std::move(a)), if_dropped(std::move(d)) {}
    ~State() {
      if (given.exchange(true)) return;
      // A destructor must not throw; the answer's own failures stay with it.
      try {
        answer(std::move(if_dropped));
      } catch (...) {
      }
    }
  };
  auto state = std::make_shared<State>(std::move(answer), std::move(if_dropped));
  return [state](Value value) {
    if (!state->given.exchange(true)) state->answer(std::move(value));
  };
}

}  // namespace koravent
