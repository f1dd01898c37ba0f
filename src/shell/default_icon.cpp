/*
 * Draws the window icon pixel by pixel: a dark disc with a three-quarter ring and an upright hand,
 * transparent outside the disc. The caller owns the returned pixbuf.
 */
#include "shell/default_icon.h"

#include <cmath>
#include <cstdint>

namespace koravent::shell {

GdkPixbuf* default_window_icon() {
  constexpr int kSize = 32;
  GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kSize, kSize);
  const int stride = gdk_pixbuf_get_rowstride(icon);
  guchar* pixels = gdk_pixbuf_get_pixels(icon);
  // The centre lies between pixels, at 15.5, which keeps the drawing symmetric.
  constexpr double kCentre = (kSize - 1) / 2.0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Rows are found through the stride because a pixbuf may pad them.
      guchar* p = pixels + y * stride + x * 4;
      const double dx = x - kCentre, dy = y - kCentre;
      const double r = std::sqrt(dx * dx + dy * dy);
      // Angle from twelve o'clock, clockwise: the ring is drawn for three quarters of a turn.
      double angle = std::atan2(dx, -dy);
      // atan2 gives negative angles on the left half; nine o'clock goes from -90 to 270 degrees,
      // where the ring ends.
      if (angle < 0) angle += 2 * M_PI;
      const bool disc = r <= 15.5;
      const bool ring = r >= 10.5 && r <= 14.0 && angle <= 1.5 * M_PI;
      // Covers columns 15 and 16 and rows 8 to 15.
      const bool hand = std::abs(dx) <= 1.0 && dy <= 0 && dy >= -8.0;
      std::uint8_t red = 7, green = 17, blue = 11, alpha = disc ? 255 : 0;
      if (ring || hand) red = 34, green = 197, blue = 94;
      p[0] = red, p[1] = green, p[2] = blue, p[3] = alpha;
    }
  }
  return icon;
}

}  // namespace koravent::shell
