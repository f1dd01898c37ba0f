#pragma once

namespace koravent::room::testing {

// How many sockets a crowd on a room's link opens: fewer under ThreadSanitizer, which runs every
// socket many times slower.
#if defined(__SANITIZE_THREAD__)
inline constexpr int kCrowdSockets = 20;
#else
inline constexpr int kCrowdSockets = 100;
#endif

}  // namespace koravent::room::testing
