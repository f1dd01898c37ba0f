#pragma once

#include <string>
#include <string_view>

#include "shell/page_call.h"

namespace koravent::shell {

class DesktopApp;
class Updater;

// The pages' updater commands, answered when done (the shapes are in web/src/lib/
// updaterBridge.ts):
//   updater:check                          -> {status, version?, currentVersion?, body?, date?}
//   updater:download_and_install {version} -> null; progress goes to the calling window as
//                                             "updater:download-progress" events
// False when the command is not one of them.
bool run_updater_command(DesktopApp& app, Updater& updater, const std::string& caller_label,
                         std::string_view command, std::string_view arguments_json,
                         const PageReply& reply);

}  // namespace koravent::shell
