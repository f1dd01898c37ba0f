#pragma once

#include <vector>

#include "commands/command_spec.h"
#include "desktop_common/outbound_http.h"

namespace koravent::commands {

// The twenty page commands: names, argument kinds, injected values, mode and bodies. Outbound
// HTTP calls run on `outbound`, which outlives the table's use.
std::vector<CommandSpec> application_commands(OutboundHttp& outbound);

}  // namespace koravent::commands
