/*
 * Runs an SMTP server as a child process for one test and reads back the mails it stores. The
 * constructor prepares a maildir, picks a port, spawns the child with pipes on its standard input
 * and output, and returns only once the child has written its ready line. The service under test
 * sends to url(); new_mails() then parses the files not yet returned, and mailed_token() finds the
 * token in a mail's text. The destructor ends the child before it removes the folder, so mails
 * must be read while the object lives.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "source_root.h"

// POSIX leaves this declaration to the program; it passes the test's own environment on to the
// child.
extern char** environ;

namespace koravent::accounts::testing {

// One mail the SMTP server kept.
struct KeptMail {
  std::string to;
  std::string subject;
  // Everything after the first blank line, just as stored: no transfer encoding is undone.
  std::string text;
};

// The address of the link in a mail's text ("/account/confirm?token=…"), or empty.
inline std::string mailed_token(const std::string& text) {
  const std::string start = "/account/confirm?token=";
  const auto at = text.find(start);
  if (at == std::string::npos) return {};
  std::string token;
  // Reads up to the first character outside letters, digits, "-" and "_".
  // "/account/confirm?token=aB-9_x&l=en" gives "aB-9_x".
  for (auto i = at + start.size(); i < text.size(); ++i) {
    const char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') break;
    token += c;
  }
  return token;
}

// A real SMTP server (aiosmtpd, tests/services/accounts/smtp-test-server) on a free loopback port,
// for this test only; stopped and its maildir removed at the end.
class SmtpTestServer {
 public:
  // `takes_nobody`: it refuses every recipient (relay access denied), as a server whose own
  // configuration keeps our mail out.
  explicit SmtpTestServer(bool takes_nobody = false) {
    // The process id and the counter keep apart test processes that run together and several
    // servers within one process.
    folder_ = std::filesystem::temp_directory_path() /
              ("koravent-smtp-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    for (const char* part : {"tmp", "new", "cur"})
      std::filesystem::create_directories(folder_ / part);
    port_ = free_port();
    int input[2];
    int output[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. If the child held the writing end
    // of its own input, closing ours would never reach it as end of input. The copies made by dup2
    // below do stay open.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
      throw std::runtime_error("no pipes for the SMTP server");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::string script =
        std::string(KORAVENT_SOURCE_ROOT) + "/tests/services/accounts/smtp-test-server";
    const std::string port = std::to_string(port_);
    const std::string folder = folder_.string();
    char* argv[] = {const_cast<char*>("/usr/bin/python3"),
                    const_cast<char*>(script.c_str()),
                    const_cast<char*>(port.c_str()),
                    const_cast<char*>(folder.c_str()),
                    const_cast<char*>(takes_nobody ? "nobody" : ""),
                    nullptr};
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // Held open for the life of the object, since closing it tells the child to end.
    input_ = input[1];
    if (spawned != 0) {
      ::close(output[0]);
      throw std::runtime_error("the SMTP server could not start");
    }
    const bool ready = read_ready(output[0]);
    ::close(output[0]);
    if (!ready) {
      // No destructor runs after a constructor throws, so the child has to be ended here.
      stop();
      throw std::runtime_error("the SMTP server did not say it was ready");
    }
  }

  ~SmtpTestServer() {
    // The child must be gone first, or it could still write into the folder being removed.
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }

  // The mails kept since the last call, by the order of their files' names.
  std::vector<KeptMail> new_mails() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "new", error)) {
      if (!seen_.count(entry.path().filename().string())) files.push_back(entry.path());
    }
    // A directory is listed in no particular order.
    std::sort(files.begin(), files.end());
    std::vector<KeptMail> mails;
    for (const auto& file : files) {
      seen_.insert(file.filename().string());
      std::stringstream raw;
      raw << std::ifstream(file).rdbuf();
      mails.push_back(parse(raw.str()));
    }
    return mails;
  }

 private:
  static int& counter() {
    static int count = 0;
    return count;
  }

  static unsigned short free_port() {
    boost::asio::io_context io;
    // Port 0 makes the system pick one; the probe closes on return, which frees the port for the
    // child.
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return probe.local_endpoint().port();
  }

  // Waits at most 30 s for the "ready" line.
  static bool read_ready(int from) {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      // Waits in steps of 200 ms, so that the deadline is checked even when nothing arrives.
      pollfd wait{from, POLLIN, 0};
      if (::poll(&wait, 1, 200) <= 0) continue;
      char chunk[64];
      const ssize_t got = ::read(from, chunk, sizeof chunk);
      // 0 means the child closed its output, so no ready line can follow.
      if (got <= 0) return false;
      // Pieces are gathered because the line may arrive split, as "rea" and then "dy\n".
      seen.append(chunk, static_cast<std::size_t>(got));
      if (seen.find("ready\n") != std::string::npos) return true;
    }
    return false;
  }

  static KeptMail parse(const std::string& raw) {
    const auto split = raw.find("\n\n");
    const std::string head = raw.substr(0, split);
    const auto header = [&](const std::string& name) {
      const auto at = head.find("\n" + name + ": ");
      // A header counts only at the start of a line, so "Reply-To: " is not taken for "To: ". In
      // "From: a\nTo: b" the line break is at 7, the header starts at 8 and its value at 12.
      const auto start = head.rfind(name + ": ", 0) == 0 ? 0
                         : at == std::string::npos       ? at
                                                         : at + 1;
      if (start == std::string::npos) return std::string();
      const auto from = start + name.size() + 2;
      return head.substr(from, head.find('\n', from) - from);
    };
    return {header("To"), header("Subject"),
            split == std::string::npos ? std::string() : raw.substr(split + 2)};
  }

  // Closing its input ends it; a server that does not end within 10 s is killed.
  void stop() {
    if (input_ >= 0) {
      ::close(input_);
      input_ = -1;
    }
    if (pid_ <= 0) return;
    for (int i = 0; i < 100; ++i) {
      // waitpid also collects the ended child. Its number may then be reused, so pid_ goes to 0
      // and a second stop() does nothing.
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  std::filesystem::path folder_;
  unsigned short port_ = 0;
  pid_t pid_ = 0;
  int input_ = -1;
  std::set<std::string> seen_;
};

}  // namespace koravent::accounts::testing
