#pragma once

#include <string_view>

namespace koravent::config {

// The one window the program creates itself; the web interface opens every other window.
struct MainWindowConfig {
  std::string_view label = "main";
  std::string_view page = "index.html";
  std::string_view title = "Koravent";
  int width = 1200;
  int height = 800;
  int min_width = 1000;
  int min_height = 700;
  bool centred = true;
};

inline constexpr MainWindowConfig kMainWindow{};

}  // namespace koravent::config
