/*
 * Builds the rows that bind a page command's name to its arguments, injected value, mode and body.
 * The dispatcher finds a row by name and checks the declared arguments before it calls the body. A
 * row and its body meet only at run time: the body may read just the keys its row declares and may
 * dereference just the injected value its row names. Small helpers adapt member functions, host
 * functions and the cloud room call to the body types the rows accept.
 */
#include "commands/command_table.h"

#include "app/lifecycle.h"
#include "app/quit_app.h"
#include "base/environment.h"
#include "config/asset_table.h"
#include "exports/export_commands.h"
#include "lan_room/cloud_room_command.h"
#include "lan_room/room_commands.h"
#include "lan_room/room_devices.h"
#include "propresenter/propresenter_request.h"

namespace koravent::commands {
namespace {

using K = ArgumentKind;

// Captures only the member pointer. The object is fetched through process_lifecycle() at each
// call, so building the table does not touch it.
CommandBody lifecycle(CommandResult (app::Lifecycle::*method)()) {
  return [method](const Injection&, const CallArguments&) {
    // The inner parentheses are needed because a function call binds tighter than .* does.
    return (app::process_lifecycle().*method)();
  };
}

// A local-room command: its body needs only the injected host.
CommandBody room(CommandResult (*body)(lan_room::CollaborationHost&)) {
  // The host is dereferenced without a test, so a row using this helper must say Injected::Host,
  // and the call's Injection must then carry a host that is not null.
  return [body](const Injection& injected, const CallArguments&) { return body(*injected.host); };
}

// The cloud room command: the page's arguments handed on, the relay's answer given back.
WaitingCommandBody cloud_room(OutboundHttp& outbound) {
  // The service is captured by reference, so copies of this body stay usable only while it lives.
  // The return type puts the lambda into the variant's waiting alternative, which makes the
  // dispatcher pass an executor and an answer callback instead of expecting a returned result.
  return [&outbound](const Injection&, CallArguments arguments,
                     boost::asio::any_io_executor runtime, CommandAnswer answer) {
    // The braces are filled by position. The last three values have the same type, so swapping two
    // of them would still compile and send a value under the wrong meaning.
    lan_room::create_cloud_collaboration_room(
        outbound,
        {arguments.string("relayUrl"), arguments.optional_string("creationKey"),
         arguments.optional_string("organisationId"), arguments.optional_string("feature")},
        std::move(runtime), std::move(answer));
  };
}

}  // namespace

// Names and keys are views of string literals, so they stay valid when rows are copied or moved.
// process_environment() and embedded_asset_table() are called once per row that uses them, while
// the table is built and not at each call. Of the local-room rows, only the one that starts a room
// runs as a task; the others finish inside the call.
std::vector<CommandSpec> application_commands(OutboundHttp& outbound) {
  return {
      {"quit_app",
       {},
       Injected::App,
       CommandMode::Sync,
       [](const Injection& injected, const CallArguments&) {
         // Relies on the caller having filled `app`, as the row's Injected::App asks; there is no
         // null test.
         return app::quit_app(*injected.app);
       }},
      {"app_run_id", {}, Injected::None, CommandMode::Sync, lifecycle(&app::Lifecycle::app_run_id)},
      {"get_pending_crash_report",
       {},
       Injected::None,
       CommandMode::Sync,
       lifecycle(&app::Lifecycle::get_pending_crash_report)},
      {"delete_pending_crash_report",
       {},
       Injected::None,
       CommandMode::Sync,
       lifecycle(&app::Lifecycle::delete_pending_crash_report)},
      {"prepare_for_update_restart",
       {},
       Injected::None,
       CommandMode::Sync,
       lifecycle(&app::Lifecycle::prepare_for_update_restart)},
      {"cancel_update_restart",
       {},
       Injected::None,
       CommandMode::Sync,
       lifecycle(&app::Lifecycle::cancel_update_restart)},

      {"save_quiz_report",
       {{"content", K::String}},
       Injected::App,
       CommandMode::Sync,
       exports::save_quiz_report_command(process_environment())},
      {"save_activity_log",
       {{"content", K::String}},
       Injected::App,
       CommandMode::Sync,
       exports::save_activity_log_command(process_environment())},
      {"save_service_report",
       {{"content", K::String}},
       Injected::App,
       CommandMode::Sync,
       exports::save_service_report_command(process_environment())},
      {"save_koravent_backup",
       {{"content", K::String}},
       Injected::App,
       CommandMode::Sync,
       exports::save_koravent_backup_command(process_environment())},
      {"save_bundled_quiz_sample",
       {{"format", K::String}},
       Injected::App,
       CommandMode::Sync,
       exports::save_bundled_quiz_sample_command(process_environment(),
                                                 config::embedded_asset_table())},
      {"save_service_report_pdf",
       {{"bytes", K::ByteArray}, {"singleService", K::Boolean}},
       Injected::App,
       CommandMode::Task,
       exports::save_service_report_pdf_command()},
      {"save_quiz_report_pdf",
       {{"bytes", K::ByteArray}},
       Injected::App,
       CommandMode::Task,
       exports::save_quiz_report_pdf_command()},

      {"propresenter_request",
       {{"host", K::String}, {"port", K::Port}, {"path", K::String}},
       Injected::None,
       CommandMode::Task,
       propresenter::propresenter_request_command(outbound)},

      {"start_collaboration_room",
       {},
       Injected::Host,
       CommandMode::Task,
       room(&lan_room::start_collaboration_room)},
      {"get_collaboration_room",
       {},
       Injected::Host,
       CommandMode::Sync,
       room(&lan_room::get_collaboration_room)},
      {"stop_collaboration_room",
       {},
       Injected::Host,
       CommandMode::Sync,
       room(&lan_room::stop_collaboration_room)},
      {"list_collaboration_devices",
       {},
       Injected::Host,
       CommandMode::Sync,
       room(&lan_room::list_collaboration_devices)},
      {"revoke_collaboration_device",
       {{"deviceId", K::String}},
       Injected::Host,
       CommandMode::Sync,
       [](const Injection& injected, const CallArguments& arguments) {
         // Written out because room() passes no arguments on. The key must match the one declared
         // in this row, or string() throws std::logic_error.
         return lan_room::revoke_collaboration_device(*injected.host, arguments.string("deviceId"));
       }},
      {"create_cloud_collaboration_room",
       {{"relayUrl", K::String},
        {"creationKey", K::OptionalString},
        {"organisationId", K::OptionalString},
        {"feature", K::OptionalString}},
       Injected::None,
       CommandMode::Task,
       cloud_room(outbound)},
  };
}

}  // namespace koravent::commands
