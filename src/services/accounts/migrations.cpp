/*
 * Brings a database up to the migrations compiled into the program. A ledger table in the database
 * holds the version and text hash of each applied migration; it is read once, checked against the
 * compiled list, and extended as new ones run. A session-wide advisory lock covers the whole run,
 * while each migration commits by itself, so a failure leaves the earlier ones in place.
 */
#include "services/accounts/migrations.h"

#include <sodium.h>

#include <map>

namespace koravent::accounts {

namespace {

constexpr std::string_view kLedger = R"(
  create table if not exists public.koravent_migrations (
    version integer primary key,
    name text not null,
    sha256 text not null,
    applied_at timestamptz not null default now()
  ))";

Failure database_failure(const std::string& what, const DbError& error) {
  return fail(what + ": " + error.message);
}

}  // namespace

std::string sha256_hex(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : digest) {
    // High half first, two digits a byte: 0xa7 gives "a7", and the 32 bytes give 64 characters.
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0f];
  }
  return hex;
}

Result<int> apply_migrations(PgConnection& connection, const std::vector<Migration>& migrations) {
  // One runner at a time, also across processes.
  if (auto locked = connection.run("select pg_advisory_lock(4732101)"); !locked.ok()) {
    return database_failure("Migrations could not start", locked.error());
  }
  // The lock belongs to the session, not to a transaction, so it outlives the commits and
  // rollbacks below. The destructor gives it back on every return path from here on, and its key
  // must equal the one locked above.
  struct Unlock {
    PgConnection& connection;
    ~Unlock() { connection.run("select pg_advisory_unlock(4732101)"); }
  } unlock{connection};

  // Created under the lock, so two first runs cannot race to make the table.
  if (auto ledger = connection.run_script(kLedger); !ledger.ok()) {
    return database_failure("Migrations could not start", ledger.error());
  }
  auto applied_rows = connection.run("select version, sha256 from public.koravent_migrations");
  if (!applied_rows.ok())
    return database_failure("Migrations could not start", applied_rows.error());
  std::map<int, std::string> applied;
  for (int row = 0; row < applied_rows.value().count(); ++row) {
    applied.emplace(std::stoi(applied_rows.value().text(row, 0)),
                    applied_rows.value().text(row, 1));
  }
  // Runs before any migration, so a database ahead of this build is left as it is.
  for (const auto& [version, hash] : applied) {
    bool known = false;
    for (const auto& migration : migrations) known = known || migration.version == version;
    if (!known) {
      return fail("Migration " + std::to_string(version) +
                  " is applied but unknown to this build.");
    }
  }

  int count = 0;
  for (const auto& migration : migrations) {
    const std::string hash = sha256_hex(migration.sql);
    // With 1 and 2 in the ledger and 1 to 3 compiled in, the first two are only compared by hash,
    // the third is run, and the result is 1. Even a changed space or comment alters the hash.
    if (auto found = applied.find(migration.version); found != applied.end()) {
      if (found->second != hash) {
        return fail("Migration " + std::to_string(migration.version) + " (" +
                    std::string(migration.name) + ") changed after it was applied.");
      }
      continue;
    }
    const std::string label = "Migration " + std::to_string(migration.version) + " (" +
                              std::string(migration.name) + ") failed";
    if (auto begun = connection.run_script("begin"); !begun.ok()) {
      return database_failure(label, begun.error());
    }
    auto done = connection.run_script(migration.sql);
    if (done.ok()) {
      // Written in the migration's own transaction, so the schema change and its record are kept
      // or lost together. A migration's text must therefore not commit by itself.
      done = connection.run(
          "insert into public.koravent_migrations (version, name, sha256) values ($1, $2, $3)",
          {std::to_string(migration.version), std::string(migration.name), hash});
    }
    if (done.ok()) done = connection.run_script("commit");
    if (!done.ok()) {
      // PostgreSQL refuses further statements in a failed transaction until it is rolled back, and
      // the unlock still has to run on this connection. The error reported is the one that came
      // first.
      connection.run_script("rollback");
      return database_failure(label, done.error());
    }
    ++count;
  }
  return count;
}

}  // namespace koravent::accounts
