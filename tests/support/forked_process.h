#pragma once

// A server run in a child process of its own, so its memory and CPU time can be read apart from
// the process that drives it: forked while the parent is still single-threaded, with a line
// from the child when it is up and a pipe whose closing asks it to end.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace koravent::testing {

inline std::string read_line(int fd) {
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

// What a forked server's body is given: a line to the parent saying it is up, and a wait that
// returns when the parent asks it to end (closes the control pipe).
struct ServerChild {
  int to_parent = -1;
  int from_parent = -1;

  bool announce(const std::string& line) const {
    const std::string text = line + "\n";
    return ::write(to_parent, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  void wait_for_end() const {
    char ignored;
    while (::read(from_parent, &ignored, 1) > 0) {
    }
  }
};

struct ForkedServer {
  pid_t pid = -1;
  int control = -1;
  std::string line;  // what the child announced, "" when it said nothing
};

// Runs `serve` in a child process, which exits with its answer. Fork only while this process is
// still single-threaded: the child starts its own threads.
inline ForkedServer fork_server(const std::function<int(const ServerChild&)>& serve) {
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::close(to_child[1]);
    ::close(from_child[0]);
    ::_exit(serve(ServerChild{from_child[1], to_child[0]}));
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  ForkedServer forked{pid, to_child[1], read_line(from_child[0])};
  ::close(from_child[0]);
  return forked;
}

// Asks the child to end and waits up to two seconds before it is killed. `pid` is -1 after.
inline void end_forked(pid_t& pid, int control) {
  if (pid <= 0) return;
  ::close(control);
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    ::usleep(20'000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  pid = -1;
}

// A line of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long status_kb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

}  // namespace koravent::testing
