#pragma once

#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "config/asset_table.h"

namespace koravent::exports {

// The five saves to Downloads. Each checks its content, finds Downloads, creates the first
// free name of its base and writes the bytes as received; it answers the saved file's full
// path as UTF-8, or one fixed sentence. Nothing of the system's own error text gets through.
Result<std::string> save_quiz_report(const EnvLookup& env, std::string_view content);
Result<std::string> save_activity_log(const EnvLookup& env, std::string_view content);
Result<std::string> save_service_report(const EnvLookup& env, std::string_view content);
Result<std::string> save_koravent_backup(const EnvLookup& env, std::string_view content);
Result<std::string> save_bundled_quiz_sample(const EnvLookup& env, const config::AssetTable& assets,
                                             std::string_view format);

}  // namespace koravent::exports
