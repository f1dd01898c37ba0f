#include "shell/page_call.h"

#include <atomic>

#include "shell/bridge_script.h"

namespace koravent::shell {

namespace {

struct Release {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  bool answer;
};

gboolean release(gpointer data) {
  auto* item = static_cast<Release*>(data);
  // Dropped unanswered (a window closed mid-call): the page must still hear something.
  if (item->answer) {
    JSCValue* value =
        jsc_value_new_string(item->context, "0Koravent could not complete this request.");
    webkit_script_message_reply_return_value(item->reply, value);
    g_object_unref(value);
  }
  webkit_script_message_reply_unref(item->reply);
  g_object_unref(item->context);
  delete item;
  return G_SOURCE_REMOVE;
}

}  // namespace

struct PageReply::State {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::atomic<bool> done{false};

  State(WebKitScriptMessageReply* r, JSCContext* c) : reply(r), context(c) {}
  ~State() {
    // g_main_context_invoke runs at once on the main thread and defers from any other.
    g_main_context_invoke(nullptr, release, new Release{reply, context, !done.load()});
  }
};

namespace {

struct Delivery {
  std::shared_ptr<void> keep;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string text;
};

gboolean deliver(gpointer data) {
  auto* delivery = static_cast<Delivery*>(data);
  JSCValue* value = jsc_value_new_string(delivery->context, delivery->text.c_str());
  webkit_script_message_reply_return_value(delivery->reply, value);
  g_object_unref(value);
  delete delivery;
  return G_SOURCE_REMOVE;
}

}  // namespace

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : state_(std::make_shared<State>(webkit_script_message_reply_ref(reply),
                                     JSC_CONTEXT(g_object_ref(context)))) {}

void PageReply::complete(bool ok, std::string payload) const {
  if (!state_ || state_->done.exchange(true)) return;
  auto* delivery = new Delivery{state_, state_->reply, state_->context,
                                encode_bridge_reply(ok, payload)};
  // WebKit objects belong to the main thread; task commands finish on runtime threads.
  g_main_context_invoke(nullptr, deliver, delivery);
}

}  // namespace koravent::shell
