#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace koravent::app {

inline constexpr std::string_view kAlreadyRunningMessage = "Koravent is already running.";

// Files in the data folder that keep one running copy per user.
inline constexpr std::string_view kInstanceLockFile = "instance.lock";
inline constexpr std::string_view kInstanceSocketFile = "instance.sock";

// An exclusive lock on the data folder, held for the life of the process; the system releases
// it on any exit, so a crash never leaves a stale lock.
class InstanceLock {
 public:
  // Nothing when another copy holds the lock (after retrying for `wait`, which a restarted
  // process uses while its predecessor ends). When the lock file cannot be opened or locked at
  // all there is nothing to coordinate on: the answer is a lock that holds nothing, and the
  // program runs as it would without a data folder.
  static std::optional<InstanceLock> acquire(const std::filesystem::path& data_dir,
                                             std::chrono::milliseconds wait = {});

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  bool holds_lock() const { return fd_ >= 0; }

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// A second copy asks the running one to bring its main window forward. False when the request
// could not be delivered (no listener, socket path too long, no answer within a second).
bool ask_running_copy_to_show(const std::filesystem::path& data_dir);

// Answers show requests of later copies on a socket in the data folder, on its own thread;
// `on_show` runs on that thread, once per request. Start it only while holding the InstanceLock
// (it replaces a socket file left by an earlier run) and destroy it before the lock.
class ShowRequestListener {
 public:
  // Nothing when the socket cannot be set up; the program then simply runs without it.
  static std::unique_ptr<ShowRequestListener> start(const std::filesystem::path& data_dir,
                                                    std::function<void()> on_show);
  ~ShowRequestListener();

  ShowRequestListener(const ShowRequestListener&) = delete;
  ShowRequestListener& operator=(const ShowRequestListener&) = delete;

 private:
  ShowRequestListener(std::filesystem::path socket_path, int listen_fd, int wake_read,
                      int wake_write, std::function<void()> on_show);
  void serve();
  void answer(int client);

  std::filesystem::path socket_path_;
  int listen_fd_;
  int wake_read_;
  int wake_write_;
  std::function<void()> on_show_;
  std::thread thread_;
};

}  // namespace koravent::app
