// Account service figures, printed, never asserted: password hashing at the service's default
// cost and sign-ins per second over HTTP; what a 16 MiB upload of tiny JSON values costs the
// service at its peak, alone and three at once; a workspace of 1,000 programmes of 20 items:
// bulk upsert, full read, single upserts (p50/p99); and what strangers holding sign-in bodies
// cost the service in memory. Runs against a throw-away cluster that
// scripts/run-benchmarks starts (KORAVENT_TEST_CLUSTER_FILE), on 127.0.0.1 only, every loop
// bounded in count.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/write.hpp>
#include <boost/json/serialize.hpp>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "services/accounts/cluster_database.h"
#include "services/accounts/loopback_client.h"
#include "services/accounts/service/accounts_server.h"
#include "support/forked_process.h"

using namespace koravent::accounts;
using namespace koravent::accounts::testing;
using boost::beast::http::verb;
using Clock = std::chrono::steady_clock;
namespace json = boost::json;

namespace {

constexpr const char* kKey = "bench_publishable_key_of_some_length";

double millis(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void hashing() {
  const long before = peak_rss_kib();
  Passwords passwords(PasswordCost::interactive);
  constexpr int kHashes = 10;
  const auto start = Clock::now();
  for (int i = 0; i < kHashes; ++i) passwords.hash("correct horse battery staple");
  const double each = millis(Clock::now() - start) / kHashes;
  std::printf(
      "password hash (Argon2id, interactive): %.1f ms each, peak memory +%ld MiB (no aim set)\n",
      each, (peak_rss_kib() - before) / 1024);
}

std::map<std::string, std::string> headers(const std::string& token = "") {
  std::map<std::string, std::string> h{{"apikey", kKey}};
  if (!token.empty()) h["authorization"] = "Bearer " + token;
  return h;
}

json::object programme(const std::string& workspace, int n) {
  json::array items;
  for (int i = 0; i < 20; ++i) {
    items.push_back(json::object{{"id", "itm-" + std::to_string(i)},
                                 {"title", "Item " + std::to_string(i)},
                                 {"durationSeconds", 300},
                                 {"pacePolicy", "flexible"},
                                 {"notes", "Notes for the item, a sentence or two long."}});
  }
  return {{"organisation_id", workspace},
          {"client_id", "prg-" + std::to_string(n)},
          {"name", "Service " + std::to_string(n)},
          {"event_date", "2030-03-17"},
          {"start_time", "10:30"},
          {"status", "ready"},
          {"items", items},
          {"auto_start", false},
          {"auto_stop", false},
          {"client_created_at", 1000 + n},
          {"client_updated_at", 1000 + n}};
}

// Connections from 10 loopback addresses (the per-address cap is 32), each sending a sign-in's
// header and the first byte of a 64 KiB body, then holding: the most a caller without a
// session may send. The share for such bodies (16 MiB) takes 256 of them; the rest get 503.
void held_bodies(unsigned short port) {
  constexpr int kHeld = 300;
  const std::string header = std::string("POST /auth/v1/token?grant_type=password HTTP/1.1\r\n") +
                             "Host: 127.0.0.1\r\napikey: " + kKey +
                             "\r\nContent-Length: 65536\r\n\r\n{";
  boost::asio::io_context io;
  std::vector<boost::asio::ip::tcp::socket> held;
  const long before = koravent::testing::status_kb(::getpid(), "VmRSS");
  for (int i = 0; i < kHeld; ++i) {
    held.emplace_back(io);
    auto& socket = held.back();
    socket.open(boost::asio::ip::tcp::v4());
    socket.bind({boost::asio::ip::make_address("127.0.0." + std::to_string(2 + i / 30)), 0});
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    boost::asio::write(socket, boost::asio::buffer(header));
  }
  // Refusals come at once; the held ones never answer.
  int busy = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  for (auto& socket : held) {
    while (socket.available() == 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (socket.available() > 0) ++busy;
  }
  const long grown = koravent::testing::status_kb(::getpid(), "VmRSS") - before;
  const int holding = kHeld - busy;
  std::printf(
      "held sign-in bodies (64 KiB declared, 1 byte sent): %d held, %d answered 503; memory +%ld "
      "KiB, %.1f KiB per held connection (no aim set)\n",
      holding, busy, grown, holding > 0 ? static_cast<double>(grown) / holding : 0.0);
}

// A programme whose items are `size` bytes of tiny values (0,0,0…): an upload of exactly
// `size` bytes that the service reads whole and the database takes.
std::string tiny_values_upload(const std::string& workspace, std::size_t size) {
  const std::string head = R"([{"organisation_id":")" + workspace +
                           R"(","client_id":"prg-tiny","name":"Tiny","status":"draft","items":[0)";
  const std::string tail = R"(],"client_created_at":1,"client_updated_at":1}])";
  std::string body = head;
  body.reserve(size);
  while (body.size() + 2 + tail.size() <= size) body += ",0";
  body += tail;
  return body;
}

// The service in a child process of its own, so that its peak resident memory (VmHWM) is its
// own: what one 16 MiB upload of tiny values raises it by, and three at once from three accounts.
void upload_peaks(const TestDatabase& database) {
  AccountsStartup startup;
  startup.settings.public_key = kKey;
  startup.settings.secret = std::string(48, 'b');
  startup.settings.test_mode = true;
  startup.settings.password_cost = PasswordCost::lowest;
  startup.database_url = database.service_url();
  startup.migration_url = database.owner_url();
  startup.port = 0;
  auto forked = koravent::testing::fork_server([&](const koravent::testing::ServerChild& child) {
    auto server = AccountsServer::start(startup);
    const bool told = child.announce(server.ok() ? std::to_string(server.value()->port()) : "");
    if (!server.ok()) return 1;
    child.wait_for_end();
    server.value()->stop();
    return told ? 0 : 1;
  });
  if (forked.line.empty()) {
    std::printf("upload peak: the service did not start\n");
    return;
  }
  const auto port = static_cast<unsigned short>(std::stoi(forked.line));
  std::vector<std::string> tokens;
  std::vector<std::string> bodies;
  constexpr std::size_t kUpload = 16 * 1024 * 1024;
  auto upsert_headers = [](const std::string& token) {
    auto h = headers(token);
    h["prefer"] = "resolution=merge-duplicates,return=minimal";
    return h;
  };
  const std::string target = "/rest/v1/programmes?on_conflict=organisation_id%2Cclient_id";
  for (int i = 0; i < 3; ++i) {
    auto signed_up = send(
        port, verb::post, "/auth/v1/signup",
        R"({"email":"upload)" + std::to_string(i) +
            R"(@example.org","password":"correct horse","data":{"terms_version":"v","privacy_version":"v","consented_at":"now"}})",
        headers());
    tokens.push_back(std::string(signed_up.json().at("access_token").as_string()));
    auto ensured =
        send(port, verb::post, "/rest/v1/rpc/ensure_my_organisation", "{}", headers(tokens[i]));
    const std::string workspace =
        std::string(ensured.json().as_array().at(0).at("organisation_id").as_string());
    bodies.push_back(tiny_values_upload(workspace, kUpload));
    // Warmed up: its threads, pools and first statements are in place before the peak is noted.
    send(port, verb::post, target, tiny_values_upload(workspace, 4096), upsert_headers(tokens[i]));
  }
  const long before = koravent::testing::status_kb(forked.pid, "VmHWM");
  auto start = Clock::now();
  const auto one = send(port, verb::post, target, bodies[0], upsert_headers(tokens[0]));
  const double one_ms = millis(Clock::now() - start);
  const long after_one = koravent::testing::status_kb(forked.pid, "VmHWM");
  std::vector<unsigned> statuses(3);
  std::vector<std::thread> uploaders;
  start = Clock::now();
  for (int i = 0; i < 3; ++i) {
    // Each from a client of its own: one client's part is one such upload.
    uploaders.emplace_back([&, i] {
      statuses[i] = send(port, verb::post, target, bodies[i], upsert_headers(tokens[i]),
                         "127.0.0." + std::to_string(i + 2))
                        .status;
    });
  }
  for (auto& uploader : uploaders) uploader.join();
  const double three_ms = millis(Clock::now() - start);
  const long after_three = koravent::testing::status_kb(forked.pid, "VmHWM");
  koravent::testing::end_forked(forked.pid, forked.control);
  const double mib = static_cast<double>(kUpload) / (1024 * 1024);
  std::printf(
      "16 MiB upload of tiny values (%zu bytes of items [0,0,…]): status %u in %.0f ms, peak "
      "memory +%.1f MiB (%.2f times its size) (aim: under 3 times)\n",
      bodies[0].size(), one.status, one_ms, (after_one - before) / 1024.0,
      (after_one - before) / 1024.0 / mib);
  std::printf(
      "three such uploads at once from three accounts: statuses %u %u %u in %.0f ms, peak "
      "memory +%.1f MiB over the service before them (%.2f times the three) (aim: under 3 "
      "times)\n",
      statuses[0], statuses[1], statuses[2], three_ms, (after_three - before) / 1024.0,
      (after_three - before) / 1024.0 / (3 * mib));
}

}  // namespace

int main() {
  hashing();

  TestDatabase database;
  // Forked while this process is still single-threaded.
  upload_peaks(database);
  AccountsStartup startup;
  startup.settings.public_key = kKey;
  startup.settings.secret = std::string(48, 'b');
  startup.settings.test_mode = true;  // the sign-up below is signed in at once
  startup.database_url = database.service_url();
  startup.migration_url = database.owner_url();
  startup.port = 0;
  auto server = AccountsServer::start(startup);
  if (!server.ok()) {
    std::printf("could not start: %s\n", server.error().c_str());
    return 1;
  }
  const auto port = server.value()->port();
  const std::string credentials = R"({"email":"bench@example.org","password":"correct horse"})";
  auto signed_up = send(
      port, verb::post, "/auth/v1/signup",
      R"({"email":"bench@example.org","password":"correct horse","data":{"terms_version":"v","privacy_version":"v","consented_at":"now"}})",
      headers());
  const std::string token = std::string(signed_up.json().at("access_token").as_string());

  // Sign-ins from four clients at once, 80 in all.
  std::atomic<int> done{0};
  const auto sign_in_start = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < 4; ++c) {
    clients.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        if (send(port, verb::post, "/auth/v1/token?grant_type=password", credentials, headers())
                .status == 200) {
          ++done;
        }
      }
    });
  }
  for (auto& client : clients) client.join();
  const double seconds = millis(Clock::now() - sign_in_start) / 1000;
  std::printf(
      "sign-ins (4 clients, 4 workers, interactive cost): %.1f per second (%d ok) (no aim set)\n",
      done / seconds, done.load());

  auto ensured =
      send(port, verb::post, "/rest/v1/rpc/ensure_my_organisation", "{}", headers(token));
  const std::string workspace =
      std::string(ensured.json().as_array().at(0).at("organisation_id").as_string());
  json::array rows;
  for (int n = 0; n < 1000; ++n) rows.push_back(programme(workspace, n));
  const std::string bulk = json::serialize(rows);
  auto upsert_headers = headers(token);
  upsert_headers["prefer"] = "resolution=merge-duplicates,return=minimal";
  const std::string upsert_target = "/rest/v1/programmes?on_conflict=organisation_id%2Cclient_id";

  auto start = Clock::now();
  auto bulk_answer = send(port, verb::post, upsert_target, bulk, upsert_headers);
  std::printf(
      "bulk upsert of 1,000 programmes x 20 items (%.1f MB): %.0f ms (status %u) (no aim set)\n",
      bulk.size() / 1e6, millis(Clock::now() - start), bulk_answer.status);

  start = Clock::now();
  auto read = send(port, verb::get, "/rest/v1/programmes?organisation_id=eq." + workspace, "",
                   headers(token));
  std::printf("full read of the workspace (%.1f MB): %.0f ms (status %u) (no aim set)\n",
              read.body.size() / 1e6, millis(Clock::now() - start), read.status);

  std::vector<double> singles;
  for (int n = 0; n < 300; ++n) {
    auto row = programme(workspace, n % 1000);
    row["client_updated_at"] = 5000 + n;
    const std::string body = json::serialize(json::array{row});
    start = Clock::now();
    send(port, verb::post, upsert_target, body, upsert_headers);
    singles.push_back(millis(Clock::now() - start));
  }
  std::printf("single upserts (300): p50 %.2f ms, p99 %.2f ms (no aim set)\n",
              percentile(singles, 0.5), percentile(singles, 0.99));
  held_bodies(port);
  server.value()->stop();
  return 0;
}
