/*
 * Checks the two parts that keep a second copy from running on the same data folder. InstanceLock
 * lets one holder in and can wait for it to end. ShowRequestListener receives requests from
 * ask_running_copy_to_show over a socket file in that folder and calls back on its own thread.
 * Tests with a listener therefore wait on a counter instead of checking at once.
 */
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "app/test_support.h"

namespace koravent::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempFolder;
using testing::write_text;

TEST(InstanceLock, SecondCopyIsRefusedWhileTheFirstHoldsTheLock) {
  TempFolder folder;
  auto first = InstanceLock::acquire(folder.path());
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->holds_lock());
  // This attempt comes from the same process, so the lock has to tell holders apart, not just
  // processes.
  EXPECT_FALSE(InstanceLock::acquire(folder.path()).has_value());

  // Moving keeps the one lock; only destroying its last holder releases it.
  std::optional<InstanceLock> moved = std::move(first);
  // After the move, first still contains an object, but one that no longer owns the lock.
  // Destroying it must not release the lock that moved now holds.
  first.reset();
  EXPECT_FALSE(InstanceLock::acquire(folder.path()).has_value());
  moved.reset();
  auto again = InstanceLock::acquire(folder.path());
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->holds_lock());
}

TEST(InstanceLock, WaitingCopyGetsTheLockWhenTheHolderEnds) {
  TempFolder folder;
  auto holder = InstanceLock::acquire(folder.path());
  ASSERT_TRUE(holder && holder->holds_lock());
  // Nobody releases the lock during these 100 ms, so the wait runs out and gives an empty result.
  EXPECT_FALSE(InstanceLock::acquire(folder.path(), 100ms).has_value());

  std::thread release([&] {
    std::this_thread::sleep_for(100ms);
    holder.reset();
  });
  auto waited = InstanceLock::acquire(folder.path(), 10s);
  // Joined before the assertion, because a failed ASSERT returns from the test and destroying a
  // joinable thread ends the process.
  release.join();
  ASSERT_TRUE(waited.has_value());
  EXPECT_TRUE(waited->holds_lock());
}

// There are three outcomes: an empty result when another copy holds the lock, a value that holds
// it, and, as here, a value without a lock when the folder cannot be used. Callers must not take
// the last one for a second copy.
TEST(InstanceLock, UnusableFolderLetsTheProgramRunWithoutLock) {
  TempFolder folder;
  write_text(folder.path() / "plain-file", "x");
  auto lock = InstanceLock::acquire(folder.path() / "plain-file");
  ASSERT_TRUE(lock.has_value());
  EXPECT_FALSE(lock->holds_lock());
}

// Counts show requests as the listener thread delivers them.
class ShowCounter {
 public:
  // The callback keeps a pointer to this counter, so the counter has to outlive the listener. The
  // tests declare it first, which destroys it last.
  std::function<void()> callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  bool wait_for(int count) {
    std::unique_lock lock(mutex_);
    // Checks the count before sleeping, so a request that arrived earlier is not missed. Gives
    // false if the count is not reached within 10 seconds.
    return changed_.wait_for(lock, 10s, [&] { return count_ >= count; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

TEST(ShowRequest, ReachesTheRunningCopyOncePerRequest) {
  TempFolder folder;
  ShowCounter shows;
  auto listener = ShowRequestListener::start(folder.path(), shows.callback());
  ASSERT_NE(listener, nullptr);
  EXPECT_TRUE(ask_running_copy_to_show(folder.path()));
  EXPECT_TRUE(shows.wait_for(1));
  EXPECT_TRUE(ask_running_copy_to_show(folder.path()));
  EXPECT_TRUE(shows.wait_for(2));
  // Both requests have been delivered by now, so a higher count would mean that one request was
  // delivered twice.
  EXPECT_EQ(shows.count(), 2);

  listener.reset();
  // Ending the listener removes its socket file, so later requests fail at once.
  EXPECT_FALSE(fs::exists(folder.path() / kInstanceSocketFile));
  EXPECT_FALSE(ask_running_copy_to_show(folder.path()));
}

TEST(ShowRequest, NoListenerMeansNotDelivered) {
  TempFolder folder;
  EXPECT_FALSE(ask_running_copy_to_show(folder.path()));
}

// Creates the socket file without listening on it. The caller owns the returned descriptor.
int bind_socket_file(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    throw std::runtime_error("bind failed");
  }
  return fd;
}

TEST(ShowRequest, SocketLeftByAnEndedRunIsReplaced) {
  TempFolder folder;
  ::close(bind_socket_file(folder.path() / kInstanceSocketFile));  // bound, never listening
  // Closing the descriptor does not remove the file, but nobody accepts connections on it, so the
  // request is not delivered.
  EXPECT_FALSE(ask_running_copy_to_show(folder.path()));

  ShowCounter shows;
  // Binding to a path that already exists fails, so the listener has to clear the old file first.
  auto listener = ShowRequestListener::start(folder.path(), shows.callback());
  ASSERT_NE(listener, nullptr);
  EXPECT_TRUE(ask_running_copy_to_show(folder.path()));
  EXPECT_TRUE(shows.wait_for(1));
}

TEST(ShowRequest, OtherMessagesAndFailingCallbacksDoNotStopTheListener) {
  TempFolder folder;
  ShowCounter shows;
  bool thrown = false;
  auto counted = shows.callback();
  auto listener = ShowRequestListener::start(folder.path(), [&] {
    // Counted before the throw, so the failing call shows up in the count as well.
    counted();
    if (!thrown) {
      thrown = true;
      throw std::runtime_error("window gone");
    }
  });
  ASSERT_NE(listener, nullptr);

  int stranger = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (folder.path() / kInstanceSocketFile).c_str());
  ASSERT_EQ(::connect(stranger, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // With MSG_NOSIGNAL, a connection closed by the other side gives an error here instead of a
  // SIGPIPE that would end the test program.
  ASSERT_EQ(::send(stranger, "hello\n", 6, MSG_NOSIGNAL), 6);
  char answer[8];
  // A result of 0 means the listener closed the connection without sending anything.
  EXPECT_EQ(::recv(stranger, answer, sizeof(answer), 0), 0);  // closed without answer
  ::close(stranger);

  ask_running_copy_to_show(folder.path());  // the callback throws
  EXPECT_TRUE(shows.wait_for(1));
  EXPECT_TRUE(ask_running_copy_to_show(folder.path()));
  EXPECT_TRUE(shows.wait_for(2));
  // The two real requests are the only ones counted; the stranger's message never reached the
  // callback.
  EXPECT_EQ(shows.count(), 2);
}

TEST(ShowRequest, FolderTooDeepForASocketIsSkipped) {
  TempFolder folder;
  // A folder name of 120 bytes is valid, but a Linux socket address holds only 108 bytes of path.
  // Both sides must notice this: no listener starts and the request reports failure.
  fs::path deep = folder.path() / std::string(120, 'd');
  fs::create_directories(deep);
  EXPECT_EQ(ShowRequestListener::start(deep, [] {}), nullptr);
  EXPECT_FALSE(ask_running_copy_to_show(deep));
}

}  // namespace
}  // namespace koravent::app
