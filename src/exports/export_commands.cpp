/*
 * Adapts the save functions to the two kinds of command body the command table runs. The five text
 * saves do their work inside the call and return the result. The two PDF saves pass theirs to an
 * answer callback, which can run after the call has returned. On both routes a failed result
 * becomes a failed command with the same error, and a saved path becomes a JSON string.
 */
#include "exports/export_commands.h"

#include <boost/json/value.hpp>

#include "exports/download_saves.h"
#include "exports/pdf_save.h"

namespace koravent::exports {
namespace {

using commands::CallArguments;
using commands::CommandResult;
using commands::Injection;

CommandResult as_path_reply(Result<std::string> saved) {
  if (!saved) return fail(saved.error());
  return boost::json::value(saved.value());
}

// Keeps three outcomes apart: an error stays an error, an empty optional (the operator cancelled)
// becomes JSON null, and a path becomes a string. A cancel is therefore a success without a path.
CommandResult as_pdf_reply(Result<std::optional<std::string>> saved) {
  if (!saved) return fail(saved.error());
  if (!saved.value()) return boost::json::value(nullptr);
  return boost::json::value(*saved.value());
}

using ContentSave = Result<std::string> (*)(const EnvLookup&, std::string_view);

// The saver is a plain function pointer, so a save passed here must have exactly the ContentSave
// signature. The environment lookup is moved into the closure, which owns it for as long as the
// body exists.
commands::CommandBody content_save(ContentSave save, EnvLookup env) {
  return [save, env = std::move(env)](const Injection&, const CallArguments& arguments) {
    return as_path_reply(save(env, arguments.string("content")));
  };
}

// The report is needed only during this call, because save_pdf_report copies the texts it uses;
// callers may pass a local or a temporary.
void save_pdf(const Injection& injected, const PdfReport& report, CallArguments arguments,
              boost::asio::any_io_executor runtime, commands::CommandAnswer answer) {
  auto& app = *injected.app;
  save_pdf_report(app.save_as_dialog(), std::move(runtime), app.calling_window_label(), report,
                  arguments.take_bytes("bytes"),
                  [answer = std::move(answer)](Result<std::optional<std::string>> saved) {
                    answer(as_pdf_reply(std::move(saved)));
                  });
}

}  // namespace

commands::CommandBody save_quiz_report_command(EnvLookup env) {
  return content_save(&save_quiz_report, std::move(env));
}

commands::CommandBody save_activity_log_command(EnvLookup env) {
  return content_save(&save_activity_log, std::move(env));
}

commands::CommandBody save_service_report_command(EnvLookup env) {
  return content_save(&save_service_report, std::move(env));
}

commands::CommandBody save_koravent_backup_command(EnvLookup env) {
  return content_save(&save_koravent_backup, std::move(env));
}

commands::CommandBody save_bundled_quiz_sample_command(EnvLookup env,
                                                       const config::AssetTable& assets) {
  // The lookup is owned by the closure but the asset table is captured by reference, so the table
  // must outlive the returned body.
  return [env = std::move(env), &assets](const Injection&, const CallArguments& arguments) {
    return as_path_reply(save_bundled_quiz_sample(env, assets, arguments.string("format")));
  };
}

commands::WaitingCommandBody save_service_report_pdf_command() {
  return [](const Injection& injected, CallArguments arguments,
            boost::asio::any_io_executor runtime, commands::CommandAnswer answer) {
    // The flag has to be read before the arguments are moved into save_pdf.
    const auto report = service_report_pdf(arguments.boolean("singleService"));
    save_pdf(injected, report, std::move(arguments), std::move(runtime), std::move(answer));
  };
}

commands::WaitingCommandBody save_quiz_report_pdf_command() {
  return [](const Injection& injected, CallArguments arguments,
            boost::asio::any_io_executor runtime, commands::CommandAnswer answer) {
    save_pdf(injected, quiz_report_pdf(), std::move(arguments), std::move(runtime),
             std::move(answer));
  };
}

}  // namespace koravent::exports
