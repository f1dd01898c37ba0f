#pragma once

namespace koravent::shell {

class DesktopApp;

// Lets WebKitWebDriver drive the program: automation allowed on the context, and a driver's
// session gets the main window's view. Only with KORAVENT_AUTOMATION=1.
void enable_automation(DesktopApp& app);

}  // namespace koravent::shell
