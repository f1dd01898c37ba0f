#pragma once

// The server under load runs in a process of its own, so its CPU time and memory can be read
// apart from the load generator's: the room server or the relay forked from this (still
// single-threaded) process, or the Node reference server.
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "desktop_common/runtime.h"
#include "lan_room/collaboration_host.h"
#include "lan_room/room_commands.h"
#include "source_root.h"
#include "support/forked_process.h"

extern char** environ;

namespace koravent::bench {

struct ServerProcess {
  std::string name;
  pid_t pid = -1;
  int control = -1;  // closing it asks the server to end
  std::uint16_t port = 0;
  std::string pin;
  std::string session_id;
  std::map<std::string, std::string> tokens;  // by role

  std::string target(const std::string& role) const {
    if (tokens.empty()) return "/ws/reference";
    // A relay's links carry no PIN: the token is the credential.
    return "/ws/" + tokens.at(role) + (pin.empty() ? "" : "?pin=" + pin);
  }
};

using testing::fork_server;
using testing::ForkedServer;
using testing::read_line;
using testing::ServerChild;

// A local room as the desktop runs it, on loopback, in a child process.
inline ServerProcess start_room_server() {
  const auto forked = fork_server([](const ServerChild& child) {
    Runtime runtime(default_runtime_threads(), nullptr);
    lan_room::RoomHostSettings settings;
    settings.listen_address = boost::asio::ip::address_v4::loopback();
    settings.lan_address = [] { return boost::asio::ip::address_v4::loopback(); };
    lan_room::CollaborationHost host(runtime.executor(), settings);
    const auto started = lan_room::start_collaboration_room(host);
    const bool told =
        child.announce(started.ok() ? boost::json::serialize(started.value()) : std::string("{}"));
    child.wait_for_end();
    lan_room::stop_collaboration_room(host);
    runtime.stop();
    return told ? 0 : 1;
  });
  const auto descriptor = boost::json::parse(forked.line).as_object();

  ServerProcess server{"koravent", forked.pid, forked.control};
  server.port = descriptor.at("port").to_number<std::uint16_t>();
  server.pin = std::string(descriptor.at("pin").as_string());
  server.session_id = std::string(descriptor.at("sessionId").as_string());
  for (const char* role : {"media", "protocol", "pastor", "observer"}) {
    const std::string url(descriptor.at(std::string(role) + "Url").as_string());
    server.tokens[role] = url.substr(url.rfind('/') + 1);
  }
  return server;
}

inline std::string bench_folder() {
  return (std::filesystem::path(KORAVENT_SOURCE_ROOT) / "bench" / "room_load").string();
}

// The Node ws reference server, started by its own path.
inline ServerProcess start_reference_server() {
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  const std::string script = bench_folder() + "/ws_broadcast_server.mjs";
  char* argv[] = {const_cast<char*>("node"), const_cast<char*>(script.c_str()), nullptr};
  pid_t pid = -1;
  if (::posix_spawnp(&pid, "node", &actions, nullptr, argv, environ) != 0) {
    throw std::runtime_error("node could not be started");
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  const std::string port = read_line(from_child[0]);
  ::close(from_child[0]);
  if (port.empty()) throw std::runtime_error("the reference server gave no port");
  ServerProcess server{"ws", pid, to_child[1]};
  server.port = static_cast<std::uint16_t>(std::stoi(port));
  return server;
}

inline void stop_server(ServerProcess& server) {
  testing::end_forked(server.pid, server.control);
}

// CPU time of every thread of the process, in nanoseconds.
inline std::uint64_t cpu_nanos(pid_t pid) {
  std::uint64_t total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream in(task.path() / "schedstat");
    std::uint64_t on_cpu = 0;
    if (in >> on_cpu) total += on_cpu;
  }
  return total;
}

inline long resident_kb(pid_t pid) {
  return testing::status_kb(pid, "VmRSS");
}

// The resident size once it has stopped moving: read every 100 ms until two reads in a row lie
// within 16 KB, for at most 2 s (then the last read). A server that has just started or just
// let connections go may still be giving memory back.
inline long settled_resident_kb(pid_t pid) {
  long last = resident_kb(pid);
  for (int i = 0; i < 20; ++i) {
    ::usleep(100'000);
    const long now = resident_kb(pid);
    if (now - last <= 16 && last - now <= 16) return now;
    last = now;
  }
  return last;
}

inline std::size_t open_descriptors(pid_t pid) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    ++count;
  }
  return count;
}

}  // namespace koravent::bench
