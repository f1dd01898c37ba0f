#pragma once

#include "base/environment.h"
#include "commands/command_spec.h"
#include "config/asset_table.h"

namespace koravent::exports {

// The command bodies of the seven saves as the page-command table runs them. The Downloads
// saves read the environment and the embedded files given here; the PDF saves ask the calling
// window's Save As dialog through the injected app and answer when the operator has.
commands::CommandBody save_quiz_report_command(EnvLookup env);
commands::CommandBody save_activity_log_command(EnvLookup env);
commands::CommandBody save_service_report_command(EnvLookup env);
commands::CommandBody save_koravent_backup_command(EnvLookup env);
commands::CommandBody save_bundled_quiz_sample_command(EnvLookup env,
                                                       const config::AssetTable& assets);
commands::WaitingCommandBody save_service_report_pdf_command();
commands::WaitingCommandBody save_quiz_report_pdf_command();

}  // namespace koravent::exports
