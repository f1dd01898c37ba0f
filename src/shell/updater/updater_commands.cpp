/*
 * Turns a page's updater commands into calls on the Updater and its results into replies. The
 * reply object is copied into the callbacks because an answer can arrive after run_updater_command
 * has returned. Progress takes another route: it is moved to the main thread and sent to the
 * window with the caller's label.
 */
#include "shell/updater/updater_commands.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "shell/desktop_app.h"
#include "shell/updater/updater.h"

namespace koravent::shell {
namespace {

namespace json = boost::json;

constexpr std::string_view kProgressEvent = "updater:download-progress";

void answer_page(const PageReply& reply, Result<std::string> answer) {
  if (answer) {
    reply.succeed(std::move(answer).value());
  } else {
    reply.refuse(answer.error());
  }
}

// Progress is reported from the download's thread; windows belong to the main thread.
void emit_on_main(DesktopApp& app, const std::string& label, std::string payload) {
  struct Emit {
    DesktopApp* app;
    std::string label;
    std::string payload;
  };
  // A null context means the default one, run by the main thread. The payload is copied to the
  // heap because the call may return before the lambda runs. The window is looked up by label only
  // on delivery, so an event for a window that is gone by then is dropped.
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* emit = static_cast<Emit*>(data);
        if (auto* window = emit->app->window(emit->label)) {
          window->emit(std::string(kProgressEvent), emit->payload);
        }
        // The lambda owns the Emit and frees it here; G_SOURCE_REMOVE keeps it from being called
        // again with the freed pointer.
        delete emit;
        return G_SOURCE_REMOVE;
      },
      new Emit{&app, label, std::move(payload)});
}

}  // namespace

bool run_updater_command(DesktopApp& app, Updater& updater, const std::string& caller_label,
                         std::string_view command, std::string_view arguments_json,
                         const PageReply& reply) {
  if (command == "updater:check") {
    updater.check([reply](Result<std::string> answer) { answer_page(reply, std::move(answer)); });
    return true;
  }
  if (command == "updater:download_and_install") {
    boost::system::error_code error;
    const auto args = json::parse(arguments_json, error);
    // Stays null for malformed JSON, for JSON that is not an object and for a missing key, so one
    // refusal covers them all.
    const auto* version =
        !error && args.is_object() ? args.get_object().if_contains("version") : nullptr;
    if (version == nullptr || !version->is_string()) {
      reply.refuse("invalid args `version` for command `updater:download_and_install`");
      // True even though the call was refused: the command was recognised and has been answered,
      // and false would tell the caller it belongs to someone else.
      return true;
    }
    updater.download_and_install(
        std::string(version->get_string()),
        [&app, caller_label](std::string payload) {
          emit_on_main(app, caller_label, std::move(payload));
        },
        [reply](Result<std::string> answer) { answer_page(reply, std::move(answer)); });
    return true;
  }
  return false;
}

}  // namespace koravent::shell
