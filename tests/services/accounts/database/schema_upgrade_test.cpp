// A database made by an earlier release comes out of this build's start with the same schema as a
// new one. earlier_release_sql/ holds the migrations as the releases before the functions,
// policies and trigger moved out of them applied them (their texts then, byte for byte).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/accounts/cluster_database.h"
#include "services/accounts/database/earlier_migration_texts.h"
#include "services/accounts/database/migrations.h"
#include "source_root.h"

namespace koravent::accounts::testing {
namespace {

// One migration file as those releases held it. The SQL has to stay byte for byte as read, because
// its SHA-256 goes into the ledger and is what a later start is judged by.
struct EarlierMigration {
  int version;
  std::string name;
  std::string sql;
};

// Version and name are taken from the file name alone: four digits, one separator, then the name.
// A file whose name doesn't begin with a number makes std::stoi throw and so fails the test.
std::vector<EarlierMigration> earlier_release_migrations() {
  const std::filesystem::path folder = std::filesystem::path(KORAVENT_SOURCE_ROOT) /
                                       "tests/services/accounts/database/earlier_release_sql";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files.push_back(entry.path());
  }
  // The directory iterator promises no order. With four-digit numbers at the front, sorting by
  // path is sorting by version, and applying the first `count` entries relies on that.
  std::sort(files.begin(), files.end());
  std::vector<EarlierMigration> migrations;
  for (const auto& file : files) {
    // Binary mode keeps line ends untouched on every platform; a translated line end would change
    // the hash.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string stem = file.stem().string();
    // A stem of "0007_some_name" gives version 7 and the name "some_name": substr(0, 4) is the
    // number and substr(5) skips the separator.
    migrations.push_back({std::stoi(stem.substr(0, 4)), stem.substr(5), text.str()});
  }
  return migrations;
}

// What the runner of those releases did: its ledger, then each of the first `count` migrations
// in a transaction of its own, recorded with its SHA-256.
void apply_as_earlier_release(PgConnection& connection, std::size_t count) {
  ASSERT_TRUE(connection
                  .run_script(R"(
    create table if not exists public.koravent_migrations (
      version integer primary key,
      name text not null,
      sha256 text not null,
      applied_at timestamptz not null default now()
    ))")
                  .ok());
  const auto migrations = earlier_release_migrations();
  // The loop below indexes by position, so a count beyond the files found must stop here. The
  // ASSERT macros need a function that returns void, which is why this helper hands nothing back.
  ASSERT_LE(count, migrations.size());
  for (std::size_t index = 0; index < count; ++index) {
    const auto& migration = migrations[index];
    // The line break before "commit;" matters: were a migration to end in a "--" comment without
    // one, the commit would become part of that comment.
    const std::string script = "begin;\n" + migration.sql + "\ncommit;";
    auto done = connection.run_script(script);
    ASSERT_TRUE(done.ok()) << migration.name << ": " << done.error().message;
    ASSERT_TRUE(
        connection
            .run("insert into public.koravent_migrations (version, name, sha256) "
                 "values ($1, $2, $3)",
                 {std::to_string(migration.version), migration.name, sha256_hex(migration.sql)})
            .ok());
  }
}

// The schema as the catalog holds it, one line per object: schemas, tables, sequences and
// indexes with owners, rights and row security; columns with types, defaults and column rights;
// constraints; index definitions; functions with their whole definition, owner, rights, security
// and settings; policies; views; triggers; types; default rights.
constexpr const char* kSchemaPicture[] = {
    R"(select 'schema', nspname, pg_get_userbyid(nspowner), nspacl::text,
              obj_description(oid, 'pg_namespace')
       from pg_namespace where nspname in ('app', 'auth', 'public') order by 2)",
    R"(select 'relation', n.nspname, c.relname, c.relkind, pg_get_userbyid(c.relowner),
              c.relacl::text, c.relrowsecurity, c.relforcerowsecurity,
              obj_description(c.oid, 'pg_class')
       from pg_class c join pg_namespace n on n.oid = c.relnamespace
       where n.nspname in ('app', 'auth', 'public') order by 2, 3)",
    R"(select 'column', n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod),
              a.attnotnull, pg_get_expr(d.adbin, d.adrelid), a.attidentity, a.attgenerated,
              a.attacl::text, col_description(c.oid, a.attnum)
       from pg_attribute a join pg_class c on c.oid = a.attrelid
       join pg_namespace n on n.oid = c.relnamespace
       left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
       where n.nspname in ('app', 'auth', 'public') and c.relkind in ('r', 'p', 'v', 'm', 'f')
         and a.attnum > 0 and not a.attisdropped
       order by 2, 3, a.attnum)",
    R"(select 'constraint', conrelid::regclass::text, conname, contype, pg_get_constraintdef(oid)
       from pg_constraint
       where connamespace in (select oid from pg_namespace
                              where nspname in ('app', 'auth', 'public'))
       order by 2, 3)",
    R"(select 'index', schemaname, tablename, indexname, indexdef from pg_indexes
       where schemaname in ('app', 'auth', 'public') order by 2, 3, 4)",
    R"(select 'function', p.oid::regprocedure::text, pg_get_userbyid(p.proowner), p.proacl::text,
              p.prosecdef, p.proconfig::text, obj_description(p.oid, 'pg_proc'),
              pg_get_functiondef(p.oid)
       from pg_proc p
       where p.pronamespace in (select oid from pg_namespace
                                where nspname in ('app', 'auth', 'public'))
       order by 2)",
    R"(select 'policy', schemaname, tablename, policyname, permissive, roles::text, cmd, qual,
              with_check
       from pg_policies where schemaname in ('app', 'auth', 'public') order by 2, 3, 4)",
    R"(select 'view', schemaname, viewname, viewowner, definition from pg_views
       where schemaname in ('app', 'auth', 'public') order by 2, 3)",
    R"(select 'trigger', tgrelid::regclass::text, tgname, tgenabled, pg_get_triggerdef(oid)
       from pg_trigger where not tgisinternal order by 2, 3)",
    R"(select 'type', n.nspname, t.typname, t.typtype
       from pg_type t join pg_namespace n on n.oid = t.typnamespace
       where n.nspname in ('app', 'auth', 'public') and t.typtype in ('d', 'e', 'r', 'm')
       order by 2, 3)",
    R"(select 'default rights', pg_get_userbyid(defaclrole), defaclnamespace::regnamespace::text,
              defaclobjtype, defaclacl::text
       from pg_default_acl order by 2, 3, 4)",
};

// Flattens the catalog into one text, so that two schemas can be compared with a single string
// comparison. The queries sort their rows, so the order in which objects were created doesn't
// show. When a query fails, the error message is returned in place of the picture; callers must
// therefore check that the picture they expect holds real objects.
std::string schema_picture(PgConnection& connection) {
  std::string picture;
  for (const char* query : kSchemaPicture) {
    auto rows = connection.run(query);
    if (!rows.ok()) return "the catalog could not be read: " + rows.error().message;
    const PgRows& found = rows.value();
    for (int row = 0; row < found.count(); ++row) {
      for (int column = 0; column < found.columns(); ++column) {
        if (column > 0) picture += " | ";
        // Null is written as "-" so that it differs from an empty text: in the rights columns,
        // null means that the built-in default rights hold, which isn't the same as an empty list.
        picture += found.is_null(row, column) ? "-" : found.text(row, column);
      }
      picture += '\n';
    }
  }
  return picture;
}

// Brings an empty database to this build's schema and returns the owner's connection for further
// looks. It uses EXPECT because ASSERT can't be used in a function that returns a value; a failure
// is recorded and the caller goes on.
std::unique_ptr<PgConnection> migrated_as_new(const TestDatabase& database) {
  auto owner = database.owner();
  auto applied = apply_migrations(*owner, compiled_migrations());
  EXPECT_TRUE(applied.ok()) << applied.error();
  return owner;
}

// The picture of a database built from nothing is the yardstick. Each possible earlier level, from
// the first migration alone up to all of them, is then upgraded and must give exactly the same
// text.
TEST(SchemaUpgradeTest, ADatabaseOfAnEarlierReleaseAtAnyLevelUpgradesToTheSchemaOfANewOne) {
  const TestDatabase fresh{TestDatabase::Empty{}};
  const std::string expected = schema_picture(*migrated_as_new(fresh));
  // Two pictures that were both empty, or both the same error message, would also be equal.
  // Finding a known function, policy and trigger first shows that the yardstick has something in
  // it.
  ASSERT_NE(expected.find("function | auth.sign_up("), std::string::npos) << expected;
  ASSERT_NE(expected.find("policy | app | programmes | programmes_change"), std::string::npos);
  ASSERT_NE(expected.find("trigger | app.programmes | programmes_author"), std::string::npos);

  for (std::size_t level = 1; level <= earlier_release_migrations().size(); ++level) {
    SCOPED_TRACE("an earlier release with its first " + std::to_string(level) + " migrations");
    // Each level gets a database of its own. The connection is declared after it and so closes
    // first, before the destructor drops the database.
    const TestDatabase earlier{TestDatabase::Empty{}};
    auto owner = earlier.owner();
    apply_as_earlier_release(*owner, level);
    auto upgraded = apply_migrations(*owner, compiled_migrations());
    ASSERT_TRUE(upgraded.ok()) << upgraded.error();
    // The result counts migrations only, not definitions: if the build had 12, a database at level
    // 3 would report 9.
    EXPECT_EQ(upgraded.value(), static_cast<int>(compiled_migrations().size() - level));
    EXPECT_EQ(schema_picture(*owner), expected);
  }
}

TEST(SchemaUpgradeTest, AnAppliedMigrationMayOnlyHaveTheTextOfAnEarlierRelease) {
  const auto earlier = earlier_release_migrations();
  const auto& now = compiled_migrations();
  // The count is fixed because the wrap-around further down, version % 10 + 1, is written for
  // exactly ten earlier migrations.
  ASSERT_EQ(earlier.size(), 10u);
  for (const auto& migration : earlier) {
    SCOPED_TRACE(migration.name);
    // Versions count from 1 without gaps, so version 7 sits at index 6; the next line checks that.
    const auto& current = now.at(static_cast<std::size_t>(migration.version - 1));
    ASSERT_EQ(current.version, migration.version);
    const std::string hash = sha256_hex(migration.sql);
    // A migration either still has its old text, or its old hash must be listed for that version.
    // Otherwise a database that recorded the old hash would be refused at start.
    EXPECT_TRUE(hash == sha256_hex(current.sql) || is_earlier_release_text(migration.version, hash))
        << "a database of an earlier release could not start";
    // Asks about the next version, with the last wrapping to the first: 3 becomes 4 and 10 becomes
    // 1, so never the version itself.
    EXPECT_FALSE(is_earlier_release_text(migration.version % 10 + 1, hash))
        << "an earlier text counts only for its own version";
  }

  // A text no release applied still stops the start, reshaped version or not.
  for (const int version : {1, 5, 9}) {
    SCOPED_TRACE("migration " + std::to_string(version));
    const TestDatabase database{TestDatabase::Empty{}};
    auto owner = database.owner();
    apply_as_earlier_release(*owner, earlier.size());
    // Only the recorded hash is changed, not the schema, so the refusal can come from nothing but
    // the comparison of hashes.
    ASSERT_TRUE(owner
                    ->run("update public.koravent_migrations set sha256 = $1 where version = $2",
                          {sha256_hex("-- edited after it was applied\n"), std::to_string(version)})
                    .ok());
    auto refused = apply_migrations(*owner, compiled_migrations());
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("changed after it was applied"), std::string::npos)
        << refused.error();
  }
}

TEST(SchemaUpgradeTest, RowsOfAnEarlierReleaseStayAndItsThrottleSubjectsAreHashedOnce) {
  const TestDatabase database{TestDatabase::Empty{}};
  auto owner = database.owner();
  apply_as_earlier_release(*owner, 6);  // before throttle subjects were hashed
  ASSERT_TRUE(owner
                  ->run_script("insert into auth.users (email, password_hash, created_at) "
                               "values ('kept@example.org', 'hash', now());"
                               "insert into auth.throttle_events (kind, subject, at) "
                               "values ('sign_up', 'address:192.0.2.7', now())")
                  .ok());
  auto upgraded = apply_migrations(*owner, compiled_migrations());
  ASSERT_TRUE(upgraded.ok()) << upgraded.error();

  // The subject is read by a scalar subquery, which PostgreSQL fails when it yields more than one
  // row. The query thus also shows that the upgrade left no second throttle row.
  auto rows = owner->run(
      "select (select count(*) from auth.users where email = 'kept@example.org'), "
      "(select subject from auth.throttle_events)");
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows.value().text(0, 0), "1");
  EXPECT_EQ(rows.value().text(0, 1), sha256_hex("address:192.0.2.7"));
  // A second start must find nothing to do. Were the hashing to run again, the subject would
  // become the hash of a hash, which the last check would catch.
  auto again = apply_migrations(*owner, compiled_migrations());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), 0);
  EXPECT_EQ(owner->run("select subject from auth.throttle_events").value().text(0, 0),
            sha256_hex("address:192.0.2.7"));
}

TEST(SchemaUpgradeTest, AChangedDefinitionIsAppliedAtTheNextStartAndAnUnchangedOneIsLeftAlone) {
  const TestDatabase database{TestDatabase::Empty{}};
  auto owner = migrated_as_new(database);
  // The recorded time serves as the sign of whether definitions were applied: it stays the same
  // when a start skips them and moves when it applies them.
  auto recorded_at = [&] {
    return owner->run("select applied_at from public.koravent_definitions").value().text(0, 0);
  };
  const std::string first = recorded_at();
  ASSERT_TRUE(apply_migrations(*owner, compiled_migrations()).ok());
  EXPECT_EQ(recorded_at(), first) << "nothing new: nothing applied";

  std::vector<Definition> changed = compiled_definitions();
  // Name, arguments and return type must match the function already there, since PostgreSQL won't
  // let "create or replace" change a return type. The odd body is a marker to search for in the
  // stored definition.
  const std::string tidy =
      "create or replace function auth.tidy() returns void language sql "
      "set search_path = pg_catalog as $$ select null::void $$;";
  const auto found = std::find_if(changed.begin(), changed.end(), [](const Definition& each) {
    return each.name == "functions/auth_tidy.sql";
  });
  ASSERT_NE(found, changed.end());
  found->sql = tidy;
  auto applied = apply_migrations(*owner, compiled_migrations(), changed);
  ASSERT_TRUE(applied.ok()) << applied.error();
  // A changed definition is applied without counting as a migration, hence 0.
  EXPECT_EQ(applied.value(), 0);
  EXPECT_NE(owner->run("select pg_get_functiondef('auth.tidy()'::regprocedure)")
                .value()
                .text(0, 0)
                .find("select null::void"),
            std::string::npos);
  EXPECT_NE(recorded_at(), first);

  // Without a third argument the build's own definitions are used. They now differ from what was
  // last applied, so this start puts them back.
  ASSERT_TRUE(apply_migrations(*owner, compiled_migrations()).ok());
  EXPECT_EQ(owner->run("select pg_get_functiondef('auth.tidy()'::regprocedure)")
                .value()
                .text(0, 0)
                .find("select null::void"),
            std::string::npos)
      << "the build's own definition is back";
}

TEST(SchemaUpgradeTest, AFailingDefinitionLeavesTheDatabaseAsItWas) {
  const TestDatabase database{TestDatabase::Empty{}};
  auto owner = database.owner();
  apply_as_earlier_release(*owner, 8);
  std::vector<Definition> broken = compiled_definitions();
  // A trigger without timing or event is a syntax error in PostgreSQL, so this definition fails
  // whatever the schema holds.
  broken.push_back({"triggers/zz_broken.sql", "create trigger broken on nothing;"});
  auto refused = apply_migrations(*owner, compiled_migrations(), broken);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("Definition triggers/zz_broken.sql failed"), std::string::npos)
      << refused.error();
  EXPECT_EQ(owner->run("select count(*) from public.koravent_migrations").value().text(0, 0), "8")
      << "the migrations of that start were not kept either";

  // The same connection is used again on purpose: the refused start must not leave it inside a
  // failed transaction, where PostgreSQL would reject every further statement.
  auto applied = apply_migrations(*owner, compiled_migrations());
  ASSERT_TRUE(applied.ok()) << applied.error();
  EXPECT_EQ(applied.value(), static_cast<int>(compiled_migrations().size()) - 8)
      << "every migration after the eighth, now";
}

}  // namespace
}  // namespace koravent::accounts::testing
