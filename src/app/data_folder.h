#pragma once

#include <filesystem>

namespace koravent::app {

// Creates the application data folder and any missing parents, each new folder with mode 0700
// (it holds webview storage and crash reports). True when the folder exists afterwards.
bool create_data_folder(const std::filesystem::path& dir);

}  // namespace koravent::app
