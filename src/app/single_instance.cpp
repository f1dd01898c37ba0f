/*
 * Keeps one running copy per data folder with two parts that build on each other: a flock that
 * decides which copy came first, and a Unix socket over which a later copy sends "show\n" and
 * waits for "ok\n". The lock has to be taken first, because the listener replaces whatever socket
 * file it finds. The listener's thread polls the socket and a pipe together; its destructor writes
 * to the pipe, joins the thread and only then closes the descriptors.
 */
#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/native_panic.h"

namespace koravent::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kShowRequest = "show\n";
constexpr std::string_view kShowAnswer = "ok\n";
// A peer gets this long to send or answer; a stuck one never holds up either copy for longer.
constexpr int kPeerTimeoutMs = 1000;
constexpr auto kRetryPause = std::chrono::milliseconds(50);

void close_fd(int fd) {
  if (fd >= 0) ::close(fd);
}

// Unix socket paths are limited to sun_path; a longer data folder simply goes without.
std::optional<sockaddr_un> socket_address(const fs::path& socket_path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = socket_path.native();
  // The test is >= because the terminating null needs a byte too: with a sun_path of 108 bytes,
  // 107 characters fit and 108 are refused.
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Waits until fd is readable; false on time-out or error.
bool wait_readable(int fd, int timeout_ms) {
  pollfd entry{fd, POLLIN, 0};
  while (true) {
    int ready = ::poll(&entry, 1, timeout_ms);
    // A hang-up or error on fd also counts as ready; the read that follows then reports it.
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Reads one short message (a single line); what arrived when the peer's time is up.
std::string read_line(int fd) {
  // One deadline covers the whole message, so a peer sending single bytes cannot renew its time
  // with each of them.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerTimeoutMs);
  std::string text;
  char buffer[16];
  // The size is tested before each read, so the text can pass 16: 15 bytes without a newline plus
  // a full buffer give 31.
  while (text.size() < 16 && text.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !wait_readable(fd, static_cast<int>(left.count()))) break;
    ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    // End of stream or an error keeps the part read so far; the callers compare the whole text, so
    // a partial line matches nothing.
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A stream socket may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
    // peer into an error return instead of a SIGPIPE.
    ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

// --- InstanceLock ----------------------------------------------------------------------------

std::optional<InstanceLock> InstanceLock::acquire(const fs::path& data_dir,
                                                  std::chrono::milliseconds wait) {
  // Without O_CLOEXEC a program started from here would inherit the open file and keep the flock
  // held after this process ends.
  int fd = ::open((data_dir / kInstanceLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return InstanceLock(-1);
  auto deadline = std::chrono::steady_clock::now() + wait;
  // Non-blocking attempts leave room to check the deadline between them; a blocking flock could
  // outlast `wait`.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      ::close(fd);
      return InstanceLock(-1);
    }
    // Checked after a failed attempt, so a wait of 0 still tries once, while 5000 ms with 50 ms
    // pauses gives roughly 100 tries.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return std::nullopt;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) {
  // The emptied source closes nothing when destroyed, which would otherwise release the lock just
  // handed over.
  other.fd_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    close_fd(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// Closing the only descriptor of the open file releases the flock.
InstanceLock::~InstanceLock() {
  close_fd(fd_);
}

// --- asking the running copy -----------------------------------------------------------------

bool ask_running_copy_to_show(const fs::path& data_dir) {
  auto address = socket_address(data_dir / kInstanceSocketFile);
  if (!address) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool delivered = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0 &&
      send_all(fd, kShowRequest)) {
    // A successful connect only means the request is queued; the exact answer shows that the
    // listener has read it and called its callback.
    delivered = read_line(fd) == kShowAnswer;
  }
  ::close(fd);
  return delivered;
}

// --- ShowRequestListener ---------------------------------------------------------------------

std::unique_ptr<ShowRequestListener> ShowRequestListener::start(const fs::path& data_dir,
                                                                std::function<void()> on_show) {
  fs::path socket_path = data_dir / kInstanceSocketFile;
  auto address = socket_address(socket_path);
  if (!address) return nullptr;
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd < 0) return nullptr;
  // The lock holder owns the socket name: a file left here is from a run that ended.
  ::unlink(socket_path.c_str());
  int wake[2] = {-1, -1};
  // The pipe is created last, so when any of these steps fails there are no pipe ends to close.
  if (::bind(listen_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
      ::listen(listen_fd, 8) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
    ::close(listen_fd);
    ::unlink(socket_path.c_str());
    return nullptr;
  }
  // When the constructor throws, no destructor runs, so the descriptors are closed here. The
  // handler builds the path again because socket_path may already have been moved from.
  try {
    return std::unique_ptr<ShowRequestListener>(new ShowRequestListener(
        std::move(socket_path), listen_fd, wake[0], wake[1], std::move(on_show)));
  } catch (...) {
    // The thread could not be started.
    ::close(listen_fd);
    ::close(wake[0]);
    ::close(wake[1]);
    ::unlink((data_dir / kInstanceSocketFile).c_str());
    return nullptr;
  }
}

// thread_ is the last member declared, so serve() starts only after the descriptors and the
// callback are initialised.
ShowRequestListener::ShowRequestListener(fs::path socket_path, int listen_fd, int wake_read,
                                         int wake_write, std::function<void()> on_show)
    : socket_path_(std::move(socket_path)),
      listen_fd_(listen_fd),
      wake_read_(wake_read),
      wake_write_(wake_write),
      on_show_(std::move(on_show)),
      thread_([this] { run_guarded([this] { serve(); }); }) {}

ShowRequestListener::~ShowRequestListener() {
  char stop = 0;
  // One byte is enough to make the wake pipe readable and end a poll that has no time-out.
  while (::write(wake_write_, &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  ::close(listen_fd_);
  ::close(wake_read_);
  ::close(wake_write_);
  ::unlink(socket_path_.c_str());
}

void ShowRequestListener::serve() {
  while (true) {
    pollfd entries[2] = {{listen_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    int ready = ::poll(entries, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe is looked at before the socket, so a stop wins over clients still waiting to
    // be accepted.
    if (entries[1].revents != 0) return;
    if (entries[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    if ((entries[0].revents & POLLIN) == 0) continue;
    int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      // Out of descriptors and the like: pause instead of spinning on a still-ready socket.
      if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(kRetryPause);
      continue;
    }
    // Clients are served one after another on this thread, so a stop request is noticed only after
    // the current answer ends.
    answer(client);
    ::close(client);
  }
}

void ShowRequestListener::answer(int client) {
  if (read_line(client) != kShowRequest) return;
  // The guard reports an exception from the callback and lets the thread go on serving later
  // requests.
  run_guarded(on_show_);
  send_all(client, kShowAnswer);
}

}  // namespace koravent::app
