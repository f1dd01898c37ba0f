/*
 * The marker goes before the exit request; the command then answers JSON null.
 */
#include "app/quit_app.h"

#include "app/lifecycle.h"

namespace koravent::app {

commands::CommandResult quit_app(commands::AppHandle& app) {
  process_lifecycle().remove_run_marker();
  app.request_exit();
  return boost::json::value(nullptr);
}

}  // namespace koravent::app
