#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace koravent::shell {

// The pending answer to one page call. It may be completed from any thread: the reply itself
// is always delivered on the main thread. Completing it twice has no further effect.
class PageReply {
 public:
  PageReply() = default;
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context);

  void succeed(std::string json) const { complete(true, std::move(json)); }
  void refuse(std::string text) const { complete(false, std::move(text)); }

 private:
  struct State;
  void complete(bool ok, std::string payload) const;
  std::shared_ptr<State> state_;
};

}  // namespace koravent::shell
