// Load on the LAN room server and on the relay, against a plain Node ws broadcast server in the
// same run: phones on the links, a 4 KB snapshot fanned out from the media link, a join storm,
// a phone that stops reading, and a crowd of idle connections from one address.
// Loopback only; every wait has a deadline.
#include <sys/socket.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "aims.h"
#include "lan_room/open_file_limit.h"
#include "room_load/load_phones.h"
#include "room_load/relay_process.h"
#include "room_load/server_process.h"

namespace koravent::bench {
namespace {

namespace json = boost::json;
using namespace std::chrono_literals;

constexpr const char* kRoles[] = {"media", "protocol", "pastor", "observer"};

// Which link the n-th phone joins: on the LAN the four in turn; a relay room has at most eight
// media sockets, so its viewers join the other three links.
using LinkOfPhone = const char* (*)(std::size_t);
const char* any_link(std::size_t phone) {
  return kRoles[phone % 4];
}
const char* viewer_link(std::size_t phone) {
  return kRoles[1 + phone % 3];
}
constexpr std::size_t kSnapshots = 25;  // under the media link's 30 frames in 10 s
constexpr auto kSnapshotSpacing = 100ms;

std::string uuid(std::uint64_t n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llu",
                static_cast<unsigned long long>(n));
  return text;
}

std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::uint64_t next_id() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

std::string envelope(const ServerProcess& server, const std::string& device, json::object payload) {
  json::object message{
      {"dravemil", "collaboration"},
      {"protocolVersion", 1},
      {"messageId", uuid(next_id())},
      {"sessionId", server.session_id.empty() ? std::string(32, '0') : server.session_id},
      {"senderDeviceId", device},
      {"sentAtMs", wall_ms()},
      {"payload", std::move(payload)}};
  return json::serialize(message);
}

// A snapshot of a running programme, about 4 KB, numbered by "seq".
std::string snapshot(const ServerProcess& server, const std::string& device, std::size_t seq) {
  json::array items;
  json::object body{{"seq", seq},
                    {"sessionId", server.session_id},
                    {"roomName", "Sunday morning service"},
                    {"hostNowMs", wall_ms()},
                    {"revision", seq},
                    {"timer", {{"programmeItemTitle", "Sermon"}, {"running", true}}},
                    {"devices", json::array()},
                    {"pendingRequests", json::array()},
                    {"recentMessages", json::array()}};
  std::string text;
  for (int i = 0; text.size() < 4096; ++i) {
    items.push_back({{"id", "itm-" + std::to_string(i) + "-lx3k9a"},
                     {"title", "Item " + std::to_string(i) + " of the running order"},
                     {"durationSeconds", 300},
                     {"status", "upcoming"}});
    body["programme"] = {
        {"id", "prg-1"}, {"name", "Sunday"}, {"currentItemId", nullptr}, {"items", items}};
    text = envelope(server, device, {{"type", "snapshot"}, {"snapshot", body}});
  }
  return text;
}

std::string device_id(std::size_t phone) {
  return uuid(900'000'000 + phone);
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * values.size()));
  return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

struct FanOutFigures {
  double connect_total_ms = 0;
  double connect_p99_ms = 0;
  std::size_t failed_connects = 0;
  double p50_us = 0;
  double p99_us = 0;
  double max_us = 0;
  std::size_t lost = 0;
  std::size_t out_of_order = 0;
  // None when the server's resident size did not grow while the phones connected: then
  // something else moved it more than the connections did, and the figure would mean nothing.
  std::optional<double> kb_per_idle_connection;
  double cpu_us_per_delivery = 0;
  double cpu_ms = 0;  // the server's, while the snapshots went out
};

// A few phones connect and leave before the memory baseline, so the server has been through its
// connection path once: read straight after its start, the Node reference still held start-up
// garbage that it gave back while the phones connected, and its figure went below zero.
constexpr std::size_t kWarmUpPhones = 16;

void warm_up(const ServerProcess& server, PhonePool& pool, LinkOfPhone link_of) {
  const auto descriptors_before = open_descriptors(server.pid);
  std::vector<std::shared_ptr<Phone>> phones;
  for (std::size_t i = 0; i < kWarmUpPhones; ++i) {
    phones.push_back(std::make_shared<Phone>(pool.context(), link_of(i), 0));
  }
  open_all(
      phones, [&](const Phone& p) { return server.target(p.role()); }, server.port);
  for (auto& phone : phones) phone->close();
  // Their places must be free again before the measured phones need every one of them.
  wait_until([&] { return open_descriptors(server.pid) <= descriptors_before; }, 5s);
}

FanOutFigures fan_out(ServerProcess server, std::size_t phone_count, LinkOfPhone link_of) {
  FanOutFigures figures;
  PhonePool pool(2);
  warm_up(server, pool, link_of);
  const long resident_before = settled_resident_kb(server.pid);

  std::vector<std::shared_ptr<Phone>> phones;
  for (std::size_t i = 0; i < phone_count; ++i) {
    phones.push_back(std::make_shared<Phone>(pool.context(), link_of(i), kSnapshots));
  }
  const auto started = Clock::now();
  const auto times = open_all(
      phones, [&](const Phone& p) { return server.target(p.role()); }, server.port);
  figures.connect_total_ms =
      std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  std::vector<double> connect_ms;
  for (auto took : times) {
    if (took < 0) {
      ++figures.failed_connects;
    } else {
      connect_ms.push_back(took / 1e6);
    }
  }
  figures.connect_p99_ms = percentile(connect_ms, 0.99);

  // The desktop's media connection sends; it is not one of the phones measured.
  auto desk = std::make_shared<Phone>(pool.context(), "media", 0);
  std::promise<std::int64_t> desk_open;
  desk->open(server.port, server.target("media"), true,
             [&desk_open](std::int64_t took) { desk_open.set_value(took); });
  desk_open.get_future().wait_for(5s);

  std::this_thread::sleep_for(300ms);
  const long grown_kb = settled_resident_kb(server.pid) - resident_before;
  if (grown_kb > 0) {
    figures.kb_per_idle_connection = static_cast<double>(grown_kb) / (phone_count + 1);
  }

  std::vector<std::string> texts;
  for (std::size_t seq = 0; seq < kSnapshots; ++seq) {
    texts.push_back(snapshot(server, device_id(999'999), seq));
  }
  const auto cpu_before = cpu_nanos(server.pid);
  std::vector<std::int64_t> sent_at(kSnapshots);
  for (std::size_t seq = 0; seq < kSnapshots; ++seq) {
    sent_at[seq] = now_ns();
    desk->send(texts[seq]);
    std::this_thread::sleep_for(kSnapshotSpacing);
  }
  wait_until(
      [&] {
        return std::all_of(phones.begin(), phones.end(), [](const auto& p) {
          return p->closed() || p->received() == kSnapshots;
        });
      },
      5s);
  const auto cpu_used = cpu_nanos(server.pid) - cpu_before;

  std::vector<double> latencies;
  for (const auto& phone : phones) {
    figures.lost += kSnapshots - std::min(kSnapshots, phone->received());
    if (phone->out_of_order()) ++figures.out_of_order;
    for (std::size_t seq = 0; seq < kSnapshots; ++seq) {
      if (phone->arrival(seq) >= 0) latencies.push_back((phone->arrival(seq) - sent_at[seq]) / 1e3);
    }
  }
  figures.p50_us = percentile(latencies, 0.5);
  figures.p99_us = percentile(latencies, 0.99);
  figures.max_us = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
  figures.cpu_ms = cpu_used / 1e6;
  figures.cpu_us_per_delivery =
      latencies.empty() ? 0 : static_cast<double>(cpu_used) / 1e3 / latencies.size();

  for (auto& phone : phones) phone->close();
  desk->close();
  std::this_thread::sleep_for(100ms);
  stop_server(server);
  return figures;
}

void report(benchmark::State& state, const std::string& prefix, const FanOutFigures& f) {
  state.counters[prefix + "connect_ms"] = f.connect_total_ms;
  state.counters[prefix + "connect_p99_ms"] = f.connect_p99_ms;
  state.counters[prefix + "p50_us"] = f.p50_us;
  state.counters[prefix + "p99_us"] = f.p99_us;
  state.counters[prefix + "max_us"] = f.max_us;
  state.counters[prefix + "lost"] = static_cast<double>(f.lost + f.failed_connects);
  state.counters[prefix + "reordered"] = static_cast<double>(f.out_of_order);
  if (f.kb_per_idle_connection) state.counters[prefix + "kb_per_conn"] = *f.kb_per_idle_connection;
  state.counters[prefix + "cpu_us_per_msg"] = f.cpu_us_per_delivery;
}

// "12.3 KB", or why there is no figure.
std::string kb_text(const std::optional<double>& kb) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f KB", kb.value_or(0));
  return kb ? text : "not measured (the resident size did not grow)";
}

std::string idle_memory_text(const std::optional<double>& kb) {
  return kb ? kb_text(kb) + " per idle connection" : "memory per idle connection " + kb_text(kb);
}

std::string describe(const FanOutFigures& f) {
  char text[400];
  std::snprintf(text, sizeof text,
                "p50 %.0f us, p99 %.0f us, max %.0f us, lost %zu, reordered %zu, %s, CPU %.0f ms "
                "(%.1f us per delivery); connect %.0f ms (p99 %.1f ms)",
                f.p50_us, f.p99_us, f.max_us, f.lost + f.failed_connects, f.out_of_order,
                idle_memory_text(f.kb_per_idle_connection).c_str(), f.cpu_ms, f.cpu_us_per_delivery,
                f.connect_total_ms, f.connect_p99_ms);
  return text;
}

double ratio(double ours, double reference) {
  return reference > 0 ? ours / reference : 0;
}

// Memory compared only where both servers have a figure.
std::optional<double> memory_ratio(const FanOutFigures& ours, const FanOutFigures& reference) {
  if (!ours.kb_per_idle_connection || !reference.kb_per_idle_connection) return std::nullopt;
  return ratio(*ours.kb_per_idle_connection, *reference.kb_per_idle_connection);
}

std::string ratio_text(const std::optional<double>& value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value.value_or(0));
  return value ? text : "not measured";
}

// What the fan-out aims at: p99 within 5 ms at 200 phones and at most half the reference's
// from 200 phones on; the server's CPU at most 8 us per delivery; under 64 KB per idle
// connection; nothing lost or reordered.
constexpr double kP99AimUs = 5'000;
constexpr std::size_t kP99AimPhones = 200;
constexpr double kP99RatioAim = 0.5;
constexpr double kCpuAimUs = 8;
constexpr double kIdleConnectionAimKb = 64;

const char* verdict(bool met) {
  return met ? "met" : "NOT met";
}

void print_aims(std::size_t phones, const FanOutFigures& ours, const FanOutFigures& reference) {
  const double p99_ratio = ratio(ours.p99_us, reference.p99_us);
  if (phones == kP99AimPhones) {
    std::fprintf(stderr, "  aim p99 <= %.0f us: %.0f us, %s\n", kP99AimUs, ours.p99_us,
                 verdict(ours.p99_us <= kP99AimUs));
  }
  if (phones >= kP99AimPhones) {
    std::fprintf(stderr, "  aim p99 <= %.1f x ws: %.0f us against ws %.0f us = %.2f, %s\n",
                 kP99RatioAim, ours.p99_us, reference.p99_us, p99_ratio,
                 verdict(p99_ratio <= kP99RatioAim));
  }
  std::fprintf(stderr, "  aim CPU <= %.0f us per delivery: %.1f us (ws %.1f us = %.2f), %s\n",
               kCpuAimUs, ours.cpu_us_per_delivery, reference.cpu_us_per_delivery,
               ratio(ours.cpu_us_per_delivery, reference.cpu_us_per_delivery),
               verdict(ours.cpu_us_per_delivery <= kCpuAimUs));
  const auto& kb = ours.kb_per_idle_connection;
  std::fprintf(stderr, "  aim < %.0f KB per idle connection: %s (ws %s, ratio %s)%s%s\n",
               kIdleConnectionAimKb, kb_text(kb).c_str(),
               kb_text(reference.kb_per_idle_connection).c_str(),
               ratio_text(memory_ratio(ours, reference)).c_str(), kb ? ", " : "",
               kb ? verdict(*kb < kIdleConnectionAimKb) : "");
  const std::size_t lost = ours.lost + ours.failed_connects;
  std::fprintf(stderr, "  aim none lost or reordered: lost %zu, reordered %zu, %s\n", lost,
               ours.out_of_order, verdict(lost == 0 && ours.out_of_order == 0));
}

// The server's figures, the reference's, and the server's over the reference's.
void compare(benchmark::State& state, const char* server, std::size_t phones,
             const FanOutFigures& ours, const FanOutFigures& reference) {
  report(state, "", ours);
  report(state, "ws_", reference);
  state.counters["p50_vs_ws"] = ratio(ours.p50_us, reference.p50_us);
  state.counters["p99_vs_ws"] = ratio(ours.p99_us, reference.p99_us);
  state.counters["max_vs_ws"] = ratio(ours.max_us, reference.max_us);
  state.counters["cpu_vs_ws"] = ratio(ours.cpu_us_per_delivery, reference.cpu_us_per_delivery);
  const auto memory = memory_ratio(ours, reference);
  if (memory) state.counters["kb_vs_ws"] = *memory;
  std::fprintf(stderr,
               "%s fan-out, %zu phones: %s\n  ws: %s\n  %s / ws: p50 %.2f, p99 %.2f, max %.2f, "
               "CPU %.2f, memory %s\n",
               server, phones, describe(ours).c_str(), describe(reference).c_str(), server,
               state.counters["p50_vs_ws"].value, state.counters["p99_vs_ws"].value,
               state.counters["max_vs_ws"].value, state.counters["cpu_vs_ws"].value,
               ratio_text(memory).c_str());
  // The aims were set for the LAN room; the relay's fan-out only has the reference to go by.
  if (std::string_view(server) == "room")
    print_aims(phones, ours, reference);
  else
    std::fprintf(stderr, "  (no aim set)\n");
}

// Fan-out of 25 snapshots of 4 KB to N phones, on the room server and on the reference.
void BM_RoomFanOut(benchmark::State& state) {
  lan_room::raise_open_file_limit();
  const auto phones = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const auto room = fan_out(start_room_server(), phones, any_link);
    const auto reference = fan_out(start_reference_server(), phones, any_link);
    compare(state, "room", phones, room, reference);
  }
}
BENCHMARK(BM_RoomFanOut)->Arg(50)->Arg(200)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

// The same on one relay room: the operator's snapshots to N viewers.
void BM_RelayFanOut(benchmark::State& state) {
  lan_room::raise_open_file_limit();
  const auto viewers = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const auto relay = fan_out(start_relay_server(), viewers, viewer_link);
    const auto reference = fan_out(start_reference_server(), viewers, viewer_link);
    compare(state, "relay", viewers, relay, reference);
  }
}
BENCHMARK(BM_RelayFanOut)->Arg(200)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

struct JoinStormFigures {
  std::size_t joined = 0;  // viewers whose socket opened
  std::size_t served = 0;  // viewers that had a snapshot after asking for one
  double wait_p50_ms = 0;  // from a viewer's request to its first snapshot
  double wait_max_ms = 0;
  double all_served_ms = -1;  // from the first join until every viewer had one; -1: some never
  std::size_t requests_at_desk = 0;
  bool desk_survived = false;
  std::size_t dropped = 0;  // viewers whose socket the server closed
};

// `joiners` viewers join within `spread`, spaced evenly; each asks for a snapshot once its socket
// is open, as the join page does, and the desk answers every request it receives, as the
// operator's client does.
JoinStormFigures join_storm(ServerProcess server, std::size_t joiners,
                            std::chrono::milliseconds spread) {
  struct Joiner {
    std::atomic<std::int64_t> asked{-1};
    std::atomic<std::int64_t> answered{-1};
  };
  // Before the pool: its threads may run a handler until the pool is gone.
  std::vector<Joiner> state(joiners);
  std::atomic<std::size_t> requests{0};
  PhonePool pool(2);
  auto desk = std::make_shared<Phone>(pool.context(), "media", 0);
  desk->on_text([&server, &requests](Phone& self, const std::string& text) {
    if (text.find("\"request-snapshot\"") == std::string::npos) return;
    self.send_from_handler(snapshot(server, device_id(999'999), 0));
    ++requests;
  });
  std::promise<std::int64_t> desk_open;
  desk->open(server.port, server.target("media"), true,
             [&desk_open](std::int64_t took) { desk_open.set_value(took); });
  desk_open.get_future().wait_for(5s);

  std::vector<std::shared_ptr<Phone>> phones;
  const auto started = Clock::now();
  const auto started_ns = now_ns();
  for (std::size_t i = 0; i < joiners; ++i) {
    std::this_thread::sleep_until(started +
                                  spread * static_cast<long>(i) / static_cast<long>(joiners));
    const char* role = viewer_link(i);
    auto phone = std::make_shared<Phone>(pool.context(), role, 0);
    auto& mine = state[i];
    phone->on_text([&mine](Phone&, const std::string& text) {
      if (mine.answered < 0 && mine.asked >= 0 && text.find("\"snapshot\":") != std::string::npos) {
        mine.answered = now_ns();
      }
    });
    // The request goes out from inside the phone's handshake handler, on its own strand.
    phone->open(
        server.port, server.target(role), true,
        [&mine, &server, i, asking = phone.get()](std::int64_t took) {
          if (took < 0) return;
          mine.asked = now_ns();
          asking->send_from_handler(envelope(server, device_id(i), {{"type", "request-snapshot"}}));
        });
    phones.push_back(phone);
  }
  wait_until(
      [&] {
        for (std::size_t i = 0; i < joiners; ++i) {
          if (state[i].answered < 0 && !phones[i]->closed()) return false;
        }
        return true;
      },
      15s);

  JoinStormFigures figures;
  std::vector<double> waits;
  std::int64_t last_served = 0;
  for (std::size_t i = 0; i < joiners; ++i) {
    if (state[i].asked >= 0) ++figures.joined;
    if (state[i].answered >= 0) {
      waits.push_back((state[i].answered - state[i].asked) / 1e6);
      last_served = std::max<std::int64_t>(last_served, state[i].answered);
    }
    if (phones[i]->closed()) ++figures.dropped;
  }
  figures.served = waits.size();
  figures.wait_p50_ms = percentile(waits, 0.5);
  figures.wait_max_ms = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
  if (figures.served == joiners) figures.all_served_ms = (last_served - started_ns) / 1e6;
  figures.requests_at_desk = requests;
  figures.desk_survived = !desk->closed();

  for (auto& phone : phones) phone->close();
  desk->close();
  std::this_thread::sleep_for(100ms);
  stop_server(server);
  return figures;
}

void report(benchmark::State& state, const char* server, const JoinStormFigures& f,
            std::size_t joiners) {
  state.counters["joined"] = static_cast<double>(f.joined);
  state.counters["served"] = static_cast<double>(f.served);
  state.counters["wait_p50_ms"] = f.wait_p50_ms;
  state.counters["wait_max_ms"] = f.wait_max_ms;
  state.counters["all_served_ms"] = f.all_served_ms;
  state.counters["requests_at_media"] = static_cast<double>(f.requests_at_desk);
  state.counters["media_survived"] = f.desk_survived ? 1 : 0;
  state.counters["dropped"] = static_cast<double>(f.dropped);
  std::fprintf(stderr,
               "%s join storm: %zu of %zu viewers joined, %zu got a snapshot (wait p50 %.1f ms, "
               "max %.1f ms), all within %.0f ms of the first join; %zu request-snapshots reached "
               "media, whose socket %s; %zu viewers dropped (no aim set)\n",
               server, f.joined, joiners, f.served, f.wait_p50_ms, f.wait_max_ms, f.all_served_ms,
               f.requests_at_desk, f.desk_survived ? "stayed open" : "CLOSED", f.dropped);
}

// 30 phones join the LAN room within 10 s.
void BM_RoomJoinStorm(benchmark::State& state) {
  lan_room::raise_open_file_limit();
  constexpr std::size_t kJoiners = 30;
  for (auto _ : state)
    report(state, "room", join_storm(start_room_server(), kJoiners, 10s), kJoiners);
}
BENCHMARK(BM_RoomJoinStorm)->Iterations(1)->Unit(benchmark::kSecond);

// 500 viewers join one relay room within 10 s.
void BM_RelayJoinStorm(benchmark::State& state) {
  lan_room::raise_open_file_limit();
  constexpr std::size_t kJoiners = 500;
  for (auto _ : state) {
    report(state, "relay", join_storm(start_relay_server(), kJoiners, 10s), kJoiners);
  }
}
BENCHMARK(BM_RelayJoinStorm)->Iterations(1)->Unit(benchmark::kSecond);

// 100 phones read everything; one stops reading. Four operator connections send 32 KB
// snapshots, which every phone reads, as fast as their budgets allow (12 a second) until the
// room lets the stalled phone go (at most 60 s).
void BM_RoomSlowConsumer(benchmark::State& state) {
  lan_room::raise_open_file_limit();
  constexpr std::size_t kHealthy = 100;
  constexpr std::size_t kMaxFrames = 720;
  for (auto _ : state) {
    auto server = start_room_server();
    PhonePool pool(2);
    std::vector<std::shared_ptr<Phone>> phones;
    for (std::size_t i = 0; i < kHealthy; ++i) {
      phones.push_back(std::make_shared<Phone>(pool.context(), kRoles[i % 4], kMaxFrames, 0, 4));
    }
    open_all(
        phones, [&](const Phone& p) { return server.target(p.role()); }, server.port);
    std::vector<std::shared_ptr<Phone>> senders;
    for (std::size_t i = 0; i < 4; ++i)
      senders.push_back(std::make_shared<Phone>(pool.context(), "media", 0));
    open_all(
        senders, [&](const Phone& p) { return server.target(p.role()); }, server.port);
    std::this_thread::sleep_for(200ms);
    const auto descriptors_before = open_descriptors(server.pid);

    auto stalled = std::make_shared<Phone>(pool.context(), "observer", 0, 4096);
    std::promise<std::int64_t> opened;
    stalled->open(server.port, server.target("observer"), /*read=*/false,
                  [&opened](std::int64_t took) { opened.set_value(took); });
    opened.get_future().wait_for(5s);

    const auto started = Clock::now();
    std::vector<std::int64_t> sent_at(kMaxFrames, -1);
    std::size_t frames = 0;
    double released_after_s = -1;
    const std::string padding(32'000, ' ');
    while (frames < kMaxFrames) {
      for (std::size_t link = 0; link < senders.size() && frames < kMaxFrames; ++link) {
        auto text =
            envelope(server, device_id(500'000 + link), {{"type", "snapshot"}, {"seq", frames}});
        text.insert(text.size() - 1, padding.substr(0, 32'768 - text.size()));
        sent_at[frames] = now_ns();
        senders[link]->send(text);
        ++frames;
      }
      std::this_thread::sleep_for(340ms);  // 3 frames a second per connection, within its budget
      if (open_descriptors(server.pid) < descriptors_before + 1) {
        released_after_s = std::chrono::duration<double>(Clock::now() - started).count();
        break;
      }
    }
    wait_until(
        [&] {
          return std::all_of(phones.begin(), phones.end(),
                             [&](const auto& p) { return p->received() >= frames; });
        },
        5s);
    std::vector<double> latencies;
    std::size_t lost = 0;
    std::size_t out_of_order = 0;
    for (const auto& phone : phones) {
      lost += frames - std::min(frames, phone->received());
      if (phone->out_of_order()) ++out_of_order;
      for (std::size_t seq = 0; seq < frames; ++seq) {
        if (phone->arrival(seq) >= 0)
          latencies.push_back((phone->arrival(seq) - sent_at[seq]) / 1e3);
      }
    }
    state.counters["stalled_released_s"] = released_after_s;
    state.counters["frames_until_released"] = static_cast<double>(frames);
    state.counters["healthy_p99_us"] = percentile(latencies, 0.99);
    state.counters["healthy_lost"] = static_cast<double>(lost);
    state.counters["healthy_reordered"] = static_cast<double>(out_of_order);
    std::fprintf(stderr,
                 "slow consumer: stalled phone %s after %.1f s and %zu frames of 32 KB; %zu "
                 "healthy phones: p99 %.0f us, lost %zu, reordered %zu (no aim set)\n",
                 released_after_s >= 0 ? "closed" : "still open", released_after_s, frames,
                 kHealthy, state.counters["healthy_p99_us"].value, lost, out_of_order);
    for (auto& phone : phones) phone->close();
    for (auto& sender : senders) sender->close();
    stalled->close();
    std::this_thread::sleep_for(100ms);
    stop_server(server);
  }
}
BENCHMARK(BM_RoomSlowConsumer)->Iterations(1)->Unit(benchmark::kSecond);

// Whether the server closed the socket: end of stream or a reset, nothing sent.
bool closed_by_server(int descriptor) {
  char byte = 0;
  const auto got = ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Milliseconds until "/health", asked from `source`, answered 200; -1 when it was not.
double health_ms(std::uint16_t port, const std::string& source) {
  net::io_context context;
  beast::tcp_stream stream(context);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> response;
  const std::string request =
      "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  bool answered = false;
  const auto started = Clock::now();
  stream.socket().open(net::ip::tcp::v4());
  stream.socket().bind({net::ip::make_address_v4(source), 0});
  stream.expires_after(5s);
  stream.async_connect({net::ip::make_address_v4("127.0.0.1"), port}, [&](beast::error_code error) {
    if (error) return;
    net::async_write(stream, net::buffer(request), [&](beast::error_code written, std::size_t) {
      if (written) return;
      beast::http::async_read(stream, buffer, response, [&](beast::error_code read, std::size_t) {
        answered = !read && response.result_int() == 200;
      });
    });
  });
  context.run_for(6s);
  return answered ? std::chrono::duration<double, std::milli>(Clock::now() - started).count() : -1;
}

// 512 connections from 127.0.0.1 that never send a byte; meanwhile a phone from another address
// asks "/health" and joins the media link with the PIN.
void BM_RoomIdleFlood(benchmark::State& state) {
  lan_room::raise_open_file_limit();
  constexpr std::size_t kIdle = 512;
  for (auto _ : state) {
    auto server = start_room_server();
    net::io_context context;
    std::vector<net::ip::tcp::socket> idle;
    const auto flood_started = Clock::now();
    for (std::size_t i = 0; i < kIdle; ++i) {
      idle.emplace_back(context);
      beast::error_code ignored;
      idle.back().connect({net::ip::make_address_v4("127.0.0.1"), server.port}, ignored);
    }
    const auto closed = [&idle] {
      return static_cast<std::size_t>(std::count_if(idle.begin(), idle.end(), [](auto& socket) {
        return closed_by_server(socket.native_handle());
      }));
    };
    wait_until([&] { return closed() >= kIdle - 16; }, 5s);
    const std::size_t refused = closed();

    const double health = health_ms(server.port, "127.0.0.2");
    PhonePool pool(1);
    auto phone = std::make_shared<Phone>(pool.context(), "media", 0);
    std::promise<std::int64_t> opened;
    phone->open(server.port, server.target("media"), true,
                [&opened](std::int64_t took) { opened.set_value(took); });
    auto join = opened.get_future();
    const std::int64_t join_ns = join.wait_for(5s) == std::future_status::ready ? join.get() : -1;

    wait_until([&] { return closed() == kIdle; }, 10s);
    const double held_s = closed() == kIdle
                              ? std::chrono::duration<double>(Clock::now() - flood_started).count()
                              : -1;
    state.counters["idle_refused"] = static_cast<double>(refused);
    state.counters["health_ms"] = health;
    state.counters["media_join_ms"] = join_ns < 0 ? -1 : join_ns / 1e6;
    state.counters["idle_all_closed_s"] = held_s;
    std::fprintf(stderr,
                 "idle flood: %zu of %zu idle connections from one address refused at once; "
                 "/health from another address %s after %.1f ms; media join %s after %.1f ms; "
                 "every idle connection closed after %.1f s (no aim set)\n",
                 refused, kIdle, health >= 0 ? "answered" : "NOT answered", health,
                 join_ns >= 0 ? "open" : "FAILED", join_ns / 1e6, held_s);
    phone->close();
    idle.clear();
    std::this_thread::sleep_for(100ms);
    stop_server(server);
  }
}
BENCHMARK(BM_RoomIdleFlood)->Iterations(1)->Unit(benchmark::kSecond);

// What a crowd on a relay's public display link makes the relay hold: 100 viewers, each from an
// address of its own, that read nothing and send heartbeats at their budget's pace (30 in 10 s)
// for 20 s, padded to the frame limit (Arg 1) or as they come (Arg 0). The relay's resident
// memory is read before and after; while it holds, the operator's snapshot still reaches a
// viewer that reads.
void BM_RelayPublicLinkHold(benchmark::State& state) {
  lan_room::raise_open_file_limit();
  constexpr std::size_t kViewers = 100;
  const bool padded = state.range(0) != 0;
  for (auto _ : state) {
    auto server = start_relay_server();
    PhonePool pool(2);
    std::vector<std::shared_ptr<Phone>> reader{
        std::make_shared<Phone>(pool.context(), "observer", 1)};
    std::vector<std::shared_ptr<Phone>> media{std::make_shared<Phone>(pool.context(), "media", 0)};
    open_all(
        reader, [&](const Phone& p) { return server.target(p.role()); }, server.port);
    open_all(
        media, [&](const Phone& p) { return server.target(p.role()); }, server.port);
    std::vector<std::shared_ptr<Phone>> crowd;
    for (std::size_t i = 0; i < kViewers; ++i) {
      crowd.push_back(std::make_shared<Phone>(pool.context(), "observer", 0, 4096));
    }
    for (auto& viewer : crowd) {
      std::promise<std::int64_t> opened;
      viewer->open(server.port, server.target("observer"), /*read=*/false,
                   [&opened](std::int64_t took) { opened.set_value(took); });
      opened.get_future().wait_for(5s);
    }
    const long before_kb = settled_resident_kb(server.pid);
    const auto descriptors_before = open_descriptors(server.pid);
    const std::string padding(32'768, ' ');
    for (int round = 0; round < 2; ++round) {
      for (int beat = 0; beat < 30; ++beat) {
        for (std::size_t i = 0; i < kViewers; ++i) {
          auto text = envelope(server, device_id(i), {{"type", "heartbeat"}});
          if (padded) text.insert(text.size() - 1, padding.substr(0, 32'768 - text.size()));
          crowd[i]->send_from_strand(std::move(text));
        }
      }
      std::this_thread::sleep_for(10s);
    }
    const long after_kb = resident_kb(server.pid);
    const auto descriptors_after = open_descriptors(server.pid);
    const std::size_t ended =
        descriptors_before > descriptors_after ? descriptors_before - descriptors_after : 0;
    media.front()->send(envelope(server, device_id(800'000), {{"type", "snapshot"}, {"seq", 0}}));
    wait_until([&] { return reader.front()->received() >= 1; }, 5s);
    const bool reader_served = reader.front()->received() >= 1 && !reader.front()->closed();
    state.counters["rss_growth_mib"] = (after_kb - before_kb) / 1024.0;
    state.counters["kib_per_viewer"] = (after_kb - before_kb) / static_cast<double>(kViewers);
    state.counters["viewers_ended"] = static_cast<double>(ended);
    std::fprintf(stderr,
                 "public link, %zu silent viewers beating %s for 20 s: relay resident memory "
                 "%+.1f MiB (%.1f KiB a viewer), %zu of them ended; the reading viewer %s "
                 "(aim: a few KiB a viewer)\n",
                 kViewers, padded ? "heartbeats padded to 32 KB" : "plain heartbeats",
                 state.counters["rss_growth_mib"].value, state.counters["kib_per_viewer"].value,
                 ended, reader_served ? "got the next snapshot" : "DID NOT get the next snapshot");
    for (auto& viewer : crowd) viewer->close();
    reader.front()->close();
    media.front()->close();
    std::this_thread::sleep_for(100ms);
    stop_server(server);
  }
}
BENCHMARK(BM_RelayPublicLinkHold)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// Each of these prints its figures, with their aims, in lines of its own above its row.
[[maybe_unused]] const bool kOwnAimLines = [] {
  for (const char* row :
       {"BM_RoomFanOut", "BM_RelayFanOut", "BM_RoomJoinStorm", "BM_RelayJoinStorm",
        "BM_RoomSlowConsumer", "BM_RoomIdleFlood", "BM_RelayPublicLinkHold"})
    set_aim(row, {.own_lines = true});
  return true;
}();

}  // namespace
}  // namespace koravent::bench
