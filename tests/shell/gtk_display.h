#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace koravent::shell {

// Tests of GTK widgets need a display: the one of the session, else a private Xvfb that
// reports its display number on a pipe, started once for every suite of the process (GTK
// keeps its first display) and ended when the process exits. Without either, they are skipped.
class GtkDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool ready = [] {
      if (std::getenv("DISPLAY") == nullptr) start_xvfb();
      return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    ready_ = ready;
  }

  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "no display and no Xvfb";
  }

 private:
  static void start_xvfb() {
    gchar* argv[] = {const_cast<gchar*>("Xvfb"), const_cast<gchar*>("-displayfd"),
                     const_cast<gchar*>("1"),    const_cast<gchar*>("-nolisten"),
                     const_cast<gchar*>("tcp"),  nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(
            nullptr, argv, nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL |
                                     G_SPAWN_DO_NOT_REAP_CHILD),
            nullptr, nullptr, &xvfb_, nullptr, &out, nullptr, nullptr)) {
      return;
    }
    // Xvfb writes the number once it accepts clients; a bounded read of one short line.
    std::string number;
    char c = 0;
    while (number.size() < 8 && read(out, &c, 1) == 1 && c != '\n') number += c;
    close(out);
    if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
    std::atexit([] {
      kill(xvfb_, SIGTERM);
      g_spawn_close_pid(xvfb_);
    });
  }

  static inline bool ready_ = false;
  static inline GPid xvfb_ = 0;
};

}  // namespace koravent::shell
