/*
 * Brings a database up to the given migrations and definitions and records what it took, so that
 * the next start can tell whether anything is left to do. apply_migrations takes a lock, makes
 * sure the two ledger tables exist, and compares the recorded hashes with the texts it was given
 * before it runs any of them. What is pending then runs in one transaction together with its
 * ledger rows, so the schema and the record of it move together or not at all. Both sides of the
 * comparison come from sha256_hex.
 */
#include "services/accounts/database/migrations.h"

#include <sodium.h>

#include <map>

#include "services/accounts/database/earlier_migration_texts.h"

namespace koravent::accounts {

namespace {

constexpr std::string_view kLedger = R"(
  create table if not exists public.koravent_migrations (
    version integer primary key,
    name text not null,
    sha256 text not null,
    applied_at timestamptz not null default now()
  );
  create table if not exists public.koravent_definitions (
    sha256 text not null,
    applied_at timestamptz not null default now()
  ))";

Failure database_failure(const std::string& what, const DbError& error) {
  return fail(what + ": " + error.message);
}

// Each name and each text ends in a NUL, so shifting characters between them changes the digest:
// "ab" with "c" does not hash like "a" with "bc". Order counts too, so a reordered list is applied
// again.
std::string definitions_digest(const std::vector<Definition>& definitions) {
  std::string all;
  for (const auto& definition : definitions) {
    all.append(definition.name).push_back('\0');
    all.append(definition.sql).push_back('\0');
  }
  return sha256_hex(all);
}

bool is_function(const Definition& definition) {
  return definition.name.starts_with("functions/");
}

// Every function first with its body unchecked, so that no order among them is needed; then
// all again with bodies checked (each finds the others now), then views, policies and triggers,
// which use the functions.
DbResult<PgRows> apply_definitions(PgConnection& connection,
                                   const std::vector<Definition>& definitions, std::string& label) {
  // "set local" lasts only until the transaction ends, and has no effect outside one, so the
  // caller must have sent its begin first.
  auto done = connection.run_script("set local check_function_bodies = off");
  for (const auto& definition : definitions) {
    if (!done.ok()) return done;
    if (!is_function(definition)) continue;
    // Set before the script runs, so that on failure the caller's message names the definition
    // that was being applied.
    label = "Definition " + std::string(definition.name) + " failed";
    done = connection.run_script(definition.sql);
  }
  if (done.ok()) done = connection.run_script("set local check_function_bodies = on");
  // This pass covers the whole list, so a function's script runs twice in one transaction and has
  // to tolerate that.
  for (const auto& definition : definitions) {
    if (!done.ok()) return done;
    label = "Definition " + std::string(definition.name) + " failed";
    done = connection.run_script(definition.sql);
  }
  return done;
}

}  // namespace

std::string sha256_hex(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : digest) {
    // High half first, in lowercase: 0xa7 becomes "a7". Hashes are compared as plain strings, so
    // the letter case must stay the same as in the recorded ones.
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0f];
  }
  return hex;
}

Result<int> apply_migrations(PgConnection& connection, const std::vector<Migration>& migrations,
                             const std::vector<Definition>& definitions) {
  // One runner at a time, also across processes.
  if (auto locked = connection.run("select pg_advisory_lock(4732101)"); !locked.ok()) {
    return database_failure("Migrations could not start", locked.error());
  }
  // The advisory lock belongs to the session, not to a transaction, so neither commit nor rollback
  // frees it. The destructor asks for its release on every return below.
  struct Unlock {
    PgConnection& connection;
    ~Unlock() { connection.run("select pg_advisory_unlock(4732101)"); }
  } unlock{connection};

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
  // A database that has taken version 12 is refused by a build whose list ends at 11, before any
  // script runs.
  for (const auto& [version, hash] : applied) {
    bool known = false;
    for (const auto& migration : migrations) known = known || migration.version == version;
    if (!known) {
      return fail("Migration " + std::to_string(version) +
                  " is applied but unknown to this build.");
    }
  }

  std::vector<const Migration*> pending;
  for (const auto& migration : migrations) {
    const auto found = applied.find(migration.version);
    if (found == applied.end()) {
      // Pointers into the caller's vector, in its order, which becomes the order of application.
      // Gaps are filled: with 1 and 3 recorded, 2 is applied now.
      pending.push_back(&migration);
    } else if (found->second != sha256_hex(migration.sql) &&
               !is_earlier_release_text(migration.version, found->second)) {
      return fail("Migration " + std::to_string(migration.version) + " (" +
                  std::string(migration.name) + ") changed after it was applied.");
    }
  }
  const std::string digest = definitions_digest(definitions);
  auto recorded = connection.run("select sha256 from public.koravent_definitions");
  if (!recorded.ok()) return database_failure("Migrations could not start", recorded.error());
  // Needs exactly one recorded row that matches. An empty table, as on a first start, leads to the
  // full run even with no migration pending.
  if (pending.empty() && recorded.value().count() == 1 && recorded.value().text(0, 0) == digest) {
    return 0;
  }

  std::string label = "Migrations could not start";
  auto done = connection.run_script("begin");
  for (const Migration* migration : pending) {
    if (!done.ok()) break;
    label = "Migration " + std::to_string(migration->version) + " (" +
            std::string(migration->name) + ") failed";
    done = connection.run_script(migration->sql);
    if (done.ok()) {
      done = connection.run(
          "insert into public.koravent_migrations (version, name, sha256) values ($1, $2, $3)",
          {std::to_string(migration->version), std::string(migration->name),
           sha256_hex(migration->sql)});
    }
  }
  if (done.ok()) done = apply_definitions(connection, definitions, label);
  if (done.ok()) {
    label = "The definitions could not be recorded";
    // Clearing the table before the insert keeps it at the single row that the check above asks
    // for.
    done = connection.run_script("delete from public.koravent_definitions");
  }
  if (done.ok()) {
    done = connection.run("insert into public.koravent_definitions (sha256) values ($1)", {digest});
  }
  if (done.ok()) done = connection.run_script("commit");
  if (!done.ok()) {
    connection.run_script("rollback");
    return database_failure(label, done.error());
  }
  // Also 0 when only the definitions were applied.
  return static_cast<int>(pending.size());
}

}  // namespace koravent::accounts
