#include "app/setup.h"

#include "app/data_folder.h"
#include "app/lifecycle.h"
#include "app/native_panic.h"
#include "desktop_common/app_paths.h"
#include "desktop_common/stale_temp_files.h"
#include "shell/desktop_app.h"

namespace koravent::app {

void on_setup(shell::DesktopApp& app, const EnvLookup& env) {
  auto data_dir = resolve_app_data_dir(env);
  if (!data_dir) return;
  app.enable_window_state(*data_dir);

  create_data_folder(*data_dir);  // errors ignored: every later file step fails quietly
  // Temporary files of writes that a crash cut short would otherwise stay for ever.
  remove_stale_temp_files(*data_dir, std::chrono::system_clock::now());
  auto& lifecycle = process_lifecycle();
  lifecycle.set_data_dir(*data_dir);
  if (!lifecycle.data_dir()) return;
  lifecycle.start_of_run();
  install_panic_hook();
}

void on_exit_event() {
  process_lifecycle().remove_run_marker();
}

}  // namespace koravent::app
