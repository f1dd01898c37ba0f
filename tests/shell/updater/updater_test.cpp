/*
 * Runs the updater against an HTTP server on loopback: it reads the release description, downloads
 * the archive, verifies its signature and installs it into a temporary per-user install, whose
 * files and `current` link are then compared with what they should be. In these runs serve() comes
 * before updater(), because the updater's addresses contain the server's port. Jobs run inline, so
 * a callback has stored its answer by the time the call returns. Other tests call the install
 * step, the search for the install root and the address rules directly, without a download.
 */
#include "shell/updater/updater.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <boost/json/parse.hpp>
#include <csignal>

#include "shell/updater/release_fixture.h"
#include "shell/updater/version_install.h"
#include "support/stand_in_http.h"

namespace koravent::shell {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using app::testing::TempFolder;
using koravent::testing::http_answer;
using koravent::testing::SeenRequest;
using koravent::testing::StandInHttp;
using testing::Entry;

// Far above the installed 0.22.10, so the check offers it. The trusted comments signed below name
// the same version and have to agree with it.
constexpr const char* kOffered = "99.0.0";

// An answer without Content-Length: the body in two chunks.
std::string chunked_answer(const std::string& body) {
  // std::hex stays in force for both sizes, as chunk sizes are hexadecimal. A body of 5 bytes goes
  // out as chunks of 2 and 3, then the zero chunk that ends it. The body needs at least 2 bytes:
  // with fewer, the first half would be empty and would itself read as the end.
  std::ostringstream out;
  const auto half = body.size() / 2;
  out << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
      << std::hex << half << "\r\n"
      << body.substr(0, half) << "\r\n"
      << body.size() - half << "\r\n"
      << body.substr(half) << "\r\n0\r\n\r\n";
  return out.str();
}

// A per-user install of 0.22.10, a release server on 127.0.0.1 and the updater between them.
class UpdaterTest : public ::testing::Test {
 protected:
  // Made once for the whole suite, since each pair costs a run of minisign. The second key signs
  // just as validly but is not the one the updater is given.
  static void SetUpTestSuite() {
    keys_ = new TempFolder;
    key_ = new testing::SigningKey(keys_->path() / "release");
    other_key_ = new testing::SigningKey(keys_->path() / "other");
  }
  static void TearDownTestSuite() {
    // The folder goes last, because the key files lie in it.
    delete other_key_;
    delete key_;
    delete keys_;
  }

  // Tests with a table also call this between cases. They remove root_ first, since make_install
  // creates the `current` link and would throw if it were still there.
  void SetUp() override {
    root_ = home_.path() / "koravent";
    testing::make_install(root_);
    before_ = testing::listing(root_);
  }

  void serve(std::string archive, std::string signature, bool with_length = true) {
    archive_ = std::move(archive);
    // The handler reads archive_ and base() through `this` while it answers. The download address
    // can only be built then, because the port is known once server_ is set.
    server_ = std::make_unique<StandInHttp>(
        boost::asio::ip::make_address("127.0.0.1"),
        [this, signature = testing::to_base64(signature), with_length](const SeenRequest& seen) {
          const auto line = seen.request_line();
          // The space after the path belongs to the match: it ends the path in the request line,
          // so a longer path gets the 404.
          if (line.starts_with("GET /latest.json ")) {
            return http_answer("200 OK", R"({"version": ")" + std::string(kOffered) +
                                             R"(", "notes": "New", "downloads": {"linux-x86_64": )"
                                             R"({"url": ")" +
                                             base() +
                                             R"(/k.tar.gz", )"
                                             R"("signature": ")" +
                                             signature + R"("}}})");
          }
          if (line.starts_with("GET /k.tar.gz ")) {
            return with_length ? http_answer("200 OK", archive_) : chunked_answer(archive_);
          }
          return http_answer("404 Not Found", "");
        });
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }

  Updater updater(bool installed = true) {
    UpdateSources sources{base() + "/latest.json", key_->public_key(), true};
    std::optional<InstallRoot> install;
    if (installed) install = InstallRoot{root_};
    // Jobs run at once on the test's thread, so each answer is there when the call returns.
    return Updater(Updater::Parts{sources, install, "0.22.10", [](auto job) {
                                    // Stays false for the whole job, so no run here is stopped
                                    // part way. It may live on the stack because the job ends
                                    // before this lambda does.
                                    std::atomic<bool> stopping{false};
                                    job(stopping);
                                  }});
  }

  // Checks, then installs what was offered; the install's answer.
  Result<std::string> check_and_install(Updater& subject) {
    // An empty optional means the callback never ran, which is kept apart from an answer that is
    // an error.
    std::optional<Result<std::string>> checked;
    subject.check([&](Result<std::string> answer) { checked = std::move(answer); });
    EXPECT_TRUE(checked && checked->ok());
    std::optional<Result<std::string>> installed;
    subject.download_and_install(
        kOffered, [this](std::string event) { events_.push_back(json::parse(event)); },
        [&](Result<std::string> answer) { installed = std::move(answer); });
    EXPECT_TRUE(installed.has_value());
    // A missing answer is turned into a failure, so callers can use the result without looking
    // into an empty optional.
    return installed ? *installed : Result<std::string>(fail("no answer"));
  }

  // Reads the link's own text without resolving it, which is a path relative to root_, such as
  // versions/99.0.0.
  std::string current_target() const { return fs::read_symlink(root_ / "current").string(); }

  // before_ also holds the leftovers planted by make_install, so a refused attempt must leave even
  // those where they were.
  void expect_nothing_changed() {
    EXPECT_EQ(current_target(), "versions/0.22.10");
    EXPECT_EQ(testing::listing(root_), before_);
  }

  static TempFolder* keys_;
  static testing::SigningKey* key_;
  static testing::SigningKey* other_key_;
  TempFolder home_;
  fs::path root_;
  std::set<std::string> before_;
  std::string archive_;
  // Declared after archive_ and therefore destroyed before it, as the handler reads archive_.
  std::unique_ptr<StandInHttp> server_;
  std::vector<json::value> events_;
};

TempFolder* UpdaterTest::keys_ = nullptr;
testing::SigningKey* UpdaterTest::key_ = nullptr;
testing::SigningKey* UpdaterTest::other_key_ = nullptr;

TEST_F(UpdaterTest, InstallsTheSignedReleaseAndReportsEveryByte) {
  for (const bool with_length : {true, false}) {
    SCOPED_TRACE(with_length ? "with Content-Length" : "without Content-Length");
    // The framework sets a test up only once, so each round makes its own fresh install; otherwise
    // the second round would start with 99.0.0 already in place.
    TearDown();
    fs::remove_all(root_);
    SetUp();
    // SetUp doesn't empty this, and events of the first round would spoil the sum below.
    events_.clear();
    const auto archive = testing::make_archive(testing::good_release());
    serve(archive, key_->sign(archive, "koravent 99.0.0 linux-x86_64"), with_length);
    auto subject = updater();

    const auto installed = check_and_install(subject);
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(current_target(), "versions/99.0.0");
    EXPECT_EQ(testing::read_text(root_ / "current" / "bin" / "koravent"), "#!/bin/sh\necho new\n");
    // The running version is kept for a rollback; older ones and leftovers are gone.
    EXPECT_EQ(testing::listing(root_ / "versions"),
              (std::set<std::string>{"0.22.10", "0.22.10/bin", "0.22.10/bin/koravent", "99.0.0",
                                     "99.0.0/bin", "99.0.0/bin/koravent", "99.0.0/share",
                                     "99.0.0/share/koravent", "99.0.0/share/koravent/notes.txt"}));
    for (const auto& entry : fs::directory_iterator(root_)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
    // The path goes through `current`, so after the switch it leads to the new version rather than
    // the one still running.
    EXPECT_EQ(subject.restart_executable(), root_ / "current" / "bin" / "koravent");

    // Started, at least one Progress, and Finished.
    ASSERT_GE(events_.size(), 3u);
    EXPECT_EQ(events_.front().at("event"), "Started");
    // if_contains gives null for a missing key. A chunked answer doesn't announce its size, so the
    // event has to leave the length out rather than report a made-up one.
    const auto* length = events_.front().at("data").get_object().if_contains("contentLength");
    if (with_length) {
      ASSERT_NE(length, nullptr);
      EXPECT_EQ(length->to_number<std::uint64_t>(), archive.size());
    } else {
      EXPECT_EQ(length, nullptr);
    }
    std::uint64_t sum = 0;
    // Skips the first and last event: with 5 events it visits 1, 2 and 3. The chunk lengths must
    // add up to the compressed archive, not to the unpacked files.
    for (size_t i = 1; i + 1 < events_.size(); ++i) {
      EXPECT_EQ(events_[i].at("event"), "Progress");
      sum += events_[i].at("data").at("chunkLength").to_number<std::uint64_t>();
    }
    EXPECT_EQ(sum, archive.size());
    EXPECT_EQ(events_.back(), json::parse(R"({"event": "Finished"})"));
  }
}

TEST_F(UpdaterTest, RefusesAnythingButTheReleaseKeysSignatureOfThisVersion) {
  enum class Accepted { Yes, No };
  const auto archive = testing::make_archive(testing::good_release());
  const std::string comment = "koravent 99.0.0 linux-x86_64";
  const auto good = key_->sign(archive, comment);
  auto flipped_archive = archive;
  // Flips one bit in the middle; the size stays the same, so only the signature can tell the
  // difference.
  flipped_archive[flipped_archive.size() / 2] ^= 0x01;
  auto raw_signature = testing::from_base64(testing::line_of(good, 1));
  raw_signature[20] ^= 0x01;
  struct Case {
    const char* name;
    std::string served;
    std::string signature;
    Accepted accepted;
  };
  // The edited comment differs by one trailing space, which is enough because minisign signs the
  // trusted comment as well. In the last case the signatures are valid, and the refusal rests on
  // the comment naming 98.0.0 while 99.0.0 was offered.
  const std::vector<Case> cases = {
      {"prehashed ED", archive, good, Accepted::Yes},
      {"legacy Ed", archive, key_->sign(archive, comment, true), Accepted::Yes},
      {"flipped archive byte", flipped_archive, good, Accepted::No},
      {"flipped signature byte", archive,
       testing::with_line(good, 1, testing::to_base64(raw_signature)), Accepted::No},
      {"other key", archive, other_key_->sign(archive, comment), Accepted::No},
      {"edited trusted comment", archive,
       testing::with_line(good, 2, "trusted comment: koravent 99.0.0 linux-x86_64 "), Accepted::No},
      {"comment naming another version", archive,
       key_->sign(archive, "koravent 98.0.0 linux-x86_64"), Accepted::No},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    fs::remove_all(root_);
    SetUp();
    serve(c.served, c.signature);
    auto subject = updater();
    const auto installed = check_and_install(subject);
    EXPECT_EQ(installed.ok(), c.accepted == Accepted::Yes);
    // Accepted cases do change the install, so the comparison is made for refusals only.
    if (c.accepted == Accepted::No) expect_nothing_changed();
  }
}

TEST_F(UpdaterTest, RefusesArchivesThatWouldWriteOutsideOrHoldNoProgram) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
  };
  // Adds one bad entry to an otherwise good release, so a refusal can only be due to that entry.
  auto with = [](Entry extra) {
    auto entries = testing::good_release();
    entries.push_back(std::move(extra));
    return entries;
  };
  // "bin/../../x" starts inside but climbs out: the first ".." leads back to the unpack folder and
  // the second to its parent. The last two cases stay inside and fail because bin/koravent is
  // absent or lacks its execute bit.
  const std::vector<Case> cases = {
      {"parent folder", with({"../x", Entry::File, "out"})},
      {"inner parent folder", with({"bin/../../x", Entry::File, "out"})},
      {"absolute name", with({"/tmp/koravent-x", Entry::File, "out"})},
      {"symbolic link", with({"bin/tool", Entry::Link, "/bin/sh"})},
      {"no program", {{"bin/other", Entry::File, "x", 0755}}},
      {"program not executable", {{"bin/koravent", Entry::File, "x", 0644}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    fs::remove_all(root_);
    SetUp();
    const auto archive = testing::make_archive(c.entries);
    // Signed with the right key and comment, so the signature passes and the contents alone
    // decide.
    serve(archive, key_->sign(archive, "koravent 99.0.0 linux-x86_64"));
    auto subject = updater();
    EXPECT_FALSE(check_and_install(subject).ok());
    expect_nothing_changed();
    // The listing covers root_ only, so the folder above it is looked at separately.
    EXPECT_FALSE(fs::exists(home_.path() / "x"));
  }
}

TEST_F(UpdaterTest, AWriteFailurePartWayLeavesNothingBehind) {
  auto entries = testing::good_release();
  // 2 MiB, twice the limit set below. It is the last entry of the archive, so the program and the
  // notes come before it and have to be cleaned up as well.
  entries.push_back({"share/koravent/large.bin", Entry::File, std::string(2 << 20, 'k')});
  const auto archive_path = home_.path() / "release.tar.gz";
  // Written before the limit applies, so the archive itself is complete.
  testing::write_text(archive_path, testing::make_archive(entries));

  // A file size limit makes the large file's write fail, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the installer can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit drops to 1 MiB; the hard limit stays, so the old value can be restored
  // without privileges.
  limited.rlim_cur = 1 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  // Both the limit and the signal handler belong to the whole process, so they are put back before
  // any result is checked.
  const auto installed = install_release(InstallRoot{root_}, archive_path, kOffered);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(installed.ok());
  expect_nothing_changed();
}

TEST_F(UpdaterTest, ABuildThatCannotReplaceItselfAsksNoServer) {
  const auto archive = testing::make_archive(testing::good_release());
  // The server offers a good release, so the empty request list at the end shows that the updater
  // never asked.
  serve(archive, key_->sign(archive, "koravent 99.0.0 linux-x86_64"));
  auto subject = updater(false);
  std::optional<Result<std::string>> checked;
  subject.check([&](Result<std::string> answer) { checked = std::move(answer); });
  ASSERT_TRUE(checked && checked->ok());
  // Compared as parsed JSON, so spacing doesn't matter. Being unable to update is a normal answer
  // to a check, but an error for an install.
  EXPECT_EQ(json::parse(checked->value()), json::parse(R"({"status": "unavailable"})"));
  std::optional<Result<std::string>> installed;
  subject.download_and_install(
      kOffered, [](std::string) {},
      [&](Result<std::string> answer) { installed = std::move(answer); });
  ASSERT_TRUE(installed.has_value());
  EXPECT_FALSE(installed->ok());
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_EQ(subject.restart_executable(), std::nullopt);
}

TEST(InstallRoot, OnlyTheCurrentPerUserInstallCanReplaceItself) {
  TempFolder home;
  const auto data = home.path() / "data";
  const auto running = testing::make_install(data / "koravent");
  fs::create_directories(home.path() / "build");
  testing::write_text(home.path() / "build" / "koravent", "built");
  // Stands in for the environment: XDG_DATA_HOME leads to the test's folder, and every other name
  // counts as unset.
  const auto env = [&data](const std::string& name) -> std::optional<std::string> {
    if (name == "XDG_DATA_HOME") return data.string();
    return std::nullopt;
  };
  struct Case {
    const char* name;
    fs::path executable;
    bool found;
  };
  // The first two paths name the same file, once directly and once through the link. 0.21.0 lies
  // in the same install but is not where `current` points, so it must not replace itself.
  const std::vector<Case> cases = {
      {"current version", running, true},
      {"through current", data / "koravent" / "current" / "bin" / "koravent", true},
      {"build tree", home.path() / "build" / "koravent", false},
      {"an installed version that is not current",
       data / "koravent" / "versions" / "0.21.0" / "bin" / "koravent", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = find_install_root(c.executable, env);
    EXPECT_EQ(found.has_value(), c.found);
    if (found) {
      // Compared in canonical form, as the temporary folder may itself be reached through a link.
      EXPECT_EQ(found->root, fs::canonical(data / "koravent"));
    }
  }
}

TEST(UpdateSources, TheTestExecutableReachesOnlyLoopbackAndReleasesOnlyHttps) {
  const UpdateSources release{"", "", false};
  const UpdateSources test{"", "", true};
  struct Case {
    const char* url;
    bool release_allows;
    bool test_allows;
  };
  const std::vector<Case> cases = {
      {"https://updates.koravent.invalid/updates/latest.json", true, false},
      {"http://updates.koravent.invalid/updates/latest.json", false, false},
      {"http://127.0.0.1:8080/latest.json", false, true},
      {"https://127.0.0.1:8443/latest.json", true, true},
      {"http://[::1]:8080/k.tar.gz", false, true},
      {"http://localhost:8080/k.tar.gz", false, false},
      {"http://10.0.0.1/k.tar.gz", false, false},
      {"ftp://127.0.0.1/k.tar.gz", false, false},
      {"not a url", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(release.allows(c.url), c.release_allows);
    EXPECT_EQ(test.allows(c.url), c.test_allows);
  }
}

}  // namespace
}  // namespace koravent::shell
