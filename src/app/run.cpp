#include "app/run.h"

#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <optional>

#include "app/context_thread.h"
#include "app/data_folder.h"
#include "app/native_panic.h"
#include "app/setup.h"
#include "app/single_instance.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "config/identity.h"
#include "desktop_common/app_paths.h"
#include "desktop_common/outbound_http.h"
#include "desktop_common/runtime.h"
#include "lan_room/collaboration_host.h"
#include "lan_room/open_file_limit.h"
#include "lan_room/room_commands.h"
#include "shell/color_scheme.h"
#include "shell/default_icon.h"
#include "shell/desktop_app.h"
#include "shell/exit_signals.h"
#include "shell/monitors.h"
#include "shell/process_restart.h"
#include "shell/updater/install_root.h"
#include "shell/updater/updater.h"

namespace koravent::app {
namespace {

constexpr auto kRestartLockWait = std::chrono::milliseconds(5000);

shell::WindowOptions main_window_options(const config::MainWindowConfig& main) {
  shell::WindowOptions options;
  options.label = std::string(main.label);
  // Appended in place: chaining operator+ on temporaries makes GCC 12 see a copy past the
  // inline buffer of a moved-from string (-Warray-bounds) that never happens.
  options.address.append(config::kOrigin).append("/").append(main.page);
  options.title = std::string(main.title);
  options.width = main.width;
  options.height = main.height;
  options.min_width = main.min_width;
  options.min_height = main.min_height;
  options.centred = main.centred;
  return options;
}

bool automation_requested(const EnvLookup& env) {
  auto value = env("KORAVENT_AUTOMATION");
  return value && *value == "1";
}

}  // namespace

int run(const shell::UpdateSources& updates) {
  std::signal(SIGPIPE, SIG_IGN);
  const EnvLookup env = process_environment();

  // One running copy per user: a second one would report the first as crashed and double
  // every automatic start.
  const auto data_dir = resolve_app_data_dir(env);
  std::optional<InstanceLock> instance;
  if (data_dir) {
    create_data_folder(*data_dir);
    // Only a restart waits: its predecessor may still be letting go of the lock.
    const bool restarted = env(std::string(shell::kRestartedVariable)) == "1";
    unsetenv(std::string(shell::kRestartedVariable).c_str());
    instance = InstanceLock::acquire(*data_dir,
                                     restarted ? kRestartLockWait : std::chrono::milliseconds(0));
    if (!instance) {
      ask_running_copy_to_show(*data_dir);
      std::fprintf(stderr, "%s\n", std::string(kAlreadyRunningMessage).c_str());
      return 0;
    }
  }

  // Every phone of a room holds a socket: lift the soft descriptor limit before serving.
  lan_room::raise_open_file_limit();
  Runtime runtime(default_runtime_threads(),
                  [](std::exception_ptr failure) { report_native_panic(panic_detail(failure)); });
  lan_room::CollaborationHost host(runtime.executor(),
                                   lan_room::RoomHostSettings::from_environment(env));
  const commands::PanicPolicy panic{
      [](std::exception_ptr failure) { report_native_panic(panic_detail(failure)); },
      std::string(kNativePanicSummary)};
  OutboundHttp outbound(kOutboundHttpThreads);
  const commands::Dispatcher dispatcher(commands::application_commands(outbound),
                                        runtime.executor(), panic);
  shell::Updater updater(shell::Updater::Parts{
      updates, shell::find_install_root(shell::running_executable(), env),
      std::string(config::kVersion), [&outbound](auto job) { outbound.run(std::move(job)); }});

  const auto context = build_context_on_large_stack(config::embedded_asset_table());
  context.assets->keep_first_screen();

  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while building the Koravent application: no display available\n");
    return 101;
  }
  GdkPixbuf* icon = shell::default_window_icon();
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
  const shell::DesktopColorScheme desktop_color_scheme;

  int exit_code = 0;
  bool restart = false;
  {
    shell::DesktopApp app(shell::DesktopApp::Parts{data_dir, automation_requested(env),
                                                   context.assets.get(), &dispatcher, &host,
                                                   shell::gdk_monitor_source(), panic, &updater});
    shell::install_exit_signals([&app] { app.request_exit(0); });

    std::unique_ptr<ShowRequestListener> listener;
    if (instance && instance->holds_lock()) {
      listener = ShowRequestListener::start(*data_dir, [&app] {
        g_main_context_invoke(
            nullptr,
            [](gpointer desktop) -> gboolean {
              static_cast<shell::DesktopApp*>(desktop)->present_main();
              return G_SOURCE_REMOVE;
            },
            &app);
      });
    }

    exit_code = app.run(
        main_window_options(context.main_window),
        [&env](shell::DesktopApp& desktop) { on_setup(desktop, env); },
        [&listener] {
          // Stopped before the app drains its last events, so no show request outlives it.
          listener.reset();
          on_exit_event();
        });
    restart = app.restart_requested();

    // Task commands hold the app (their injected handle, the Save As service), so the runtime
    // stops and joins while the app still exists, never after. The main context stays held
    // meanwhile: the loop no longer holds it, and a finishing task's reply or window request
    // must queue for the main thread instead of running on the task's own thread.
    const bool held = g_main_context_acquire(nullptr);
    // A sign-out may not have stopped the local room; its sockets are close-on-exec, so a
    // restart inherits no port either way.
    lan_room::stop_collaboration_room(host);
    // Calls under way are cut short; their answers queue on the runtime that stops next.
    outbound.stop();
    runtime.stop();
    if (held) g_main_context_release(nullptr);
  }

  if (restart) {
    instance.reset();
    shell::restart_process(updater.restart_executable());
  }
  return exit_code;
}

}  // namespace koravent::app
