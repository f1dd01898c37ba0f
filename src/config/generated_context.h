#pragma once

#include <memory>
#include <string>

#include "config/asset_server.h"
#include "config/asset_table.h"
#include "config/main_window.h"

namespace koravent::config {

// Everything the host knows about itself, fixed at build time and assembled once at start.
struct GeneratedContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  MainWindowConfig main_window;
  std::string update_endpoint;
  std::string update_public_key;
  std::unique_ptr<AssetServer> assets;
};

GeneratedContext build_generated_context(const AssetTable& table);

}  // namespace koravent::config
