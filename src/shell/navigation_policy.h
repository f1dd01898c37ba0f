#pragma once

#include <string_view>

namespace koravent::shell {

enum class NavigationVerdict {
  Allow,           // an address of the app origin
  OpenExternally,  // an http(s) link: handed to the system browser
  Block,           // anything else
};

// Where a page may go: pages never leave the app origin.
NavigationVerdict classify_navigation(std::string_view uri);

// Whether an address belongs to the app origin (koravent://localhost).
bool is_app_origin(std::string_view uri);

// Whether an address asked for a new window is app-relative ("/display?output=x",
// "index.html"): no scheme, no host.
bool is_app_relative(std::string_view address);

// The full app address for an app-relative one.
std::string app_address(std::string_view relative);

}  // namespace koravent::shell
