#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace koravent::shell {

// The 32 x 32 RGBA window icon compiled into the program: a green countdown ring.
GdkPixbuf* default_window_icon();

}  // namespace koravent::shell
