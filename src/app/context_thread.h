#pragma once

#include "config/asset_table.h"
#include "config/generated_context.h"

namespace koravent::app {

// Builds the compiled-in context on a thread of its own with an 8 MiB stack and waits for it.
// Ends the process with code 101 when the thread cannot be made or the build fails.
config::GeneratedContext build_context_on_large_stack(const config::AssetTable& table);

}  // namespace koravent::app
