/*
 * Saves reports, backups and sample quizzes into a temporary Downloads folder and checks the
 * answered path, the bytes on disk and the exact error sentences. A shared table describes each
 * kind of save with one accepted and one refused call, and three tests run through it for success,
 * refusal and failures of the folder. The remaining tests cover what is particular to backups,
 * samples and unusual paths. Environments are passed in as lookups, so each test decides where
 * Downloads lies.
 */
#include "exports/download_saves.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "config/asset_table.h"
#include "exports/export_fixture.h"
#include "exports/free_name.h"
#include "exports/sample_quiz.h"
#include "source_root.h"
#include "support/asset_fixture.h"

namespace koravent::exports::testing {
namespace {

namespace fs = std::filesystem;

const std::string kQuiz = "\"Quiz\",\"Night\"\r\n\"ANSWER DETAILS\"\r\n";
const std::string kActivity =
    "\"Date and time\",\"Category\",\"Action\",\"Detail\",\"Actor\"\r\n\"x\",\"timer\",\"a\","
    "\"b\",\"c\"\r\n";
// A header without data rows is still a valid service report.
const std::string kService = "\"Event date\",\"Programme\",\"Item\",\"Status\"\r\n";
// The uneven spacing and final newline would be lost if the backup were parsed and written out
// again.
const std::string kBackup =
    "{ \"product\" : \"Koravent\", \"schemaVersion\": 1, \"data\": {\"koravent.theme.v1\": "
    "\"dark\"} }\n";

// Two digits per byte plus the closing NUL give a 65-byte buffer, and the NUL ends the returned
// string.
std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// The web interface's copy, which the build embeds.
fs::path web_sample(std::string_view name) {
  return fs::path(KORAVENT_SOURCE_ROOT) / "web" / "public" / name;
}

// One kind of save: run must succeed in a usable folder, and run_refused passes content or a
// format that must be turned down.
struct Save {
  const char* name;
  std::function<Result<std::string>(const EnvLookup&)> run;
  std::string bytes;
  std::string base;
  std::string extension;
  // Expected when the input itself is refused, before a file appears.
  std::string refused_with;
  // Expected when the folder is found but the file cannot be created or completed.
  std::string write_failure;
  std::function<Result<std::string>(const EnvLookup&)> run_refused;
};

// The refused variants stay close to the valid input, such as a header with columns missing or
// "XLSX" in capitals. The workbook's expected bytes come from the web source folder, not from the
// embedded table being tested.
std::vector<Save> saves() {
  const auto& assets = config::embedded_asset_table();
  return {
      {"quiz report", [](const EnvLookup& e) { return save_quiz_report(e, kQuiz); }, kQuiz,
       "Koravent-quiz-report", "csv", "The quiz report is not valid.",
       "Koravent could not save the quiz report.",
       [](const EnvLookup& e) { return save_quiz_report(e, "Quiz,"); }},
      {"activity log", [](const EnvLookup& e) { return save_activity_log(e, kActivity); },
       kActivity, "Koravent-activity-log", "csv", "The activity report is not valid.",
       "Koravent could not save the activity log.",
       [](const EnvLookup& e) { return save_activity_log(e, "\"Date\""); }},
      {"service report", [](const EnvLookup& e) { return save_service_report(e, kService); },
       kService, "Koravent-service-report", "csv", "The service report is not valid.",
       "Koravent could not save the service report.",
       [](const EnvLookup& e) { return save_service_report(e, "\"Programme\",\"Item\""); }},
      {"backup", [](const EnvLookup& e) { return save_koravent_backup(e, kBackup); }, kBackup,
       "Koravent-backup", "json", "The backup is not valid JSON.",
       "Koravent could not save the backup in Downloads.",
       [](const EnvLookup& e) { return save_koravent_backup(e, "{"); }},
      {"sample workbook",
       [&assets](const EnvLookup& e) { return save_bundled_quiz_sample(e, assets, "xlsx"); },
       read_text(web_sample("koravent-sample-quiz.xlsx")), "Koravent-sample-quiz", "xlsx",
       "Unsupported sample format.", "Koravent could not save the sample in Downloads.",
       [&assets](const EnvLookup& e) { return save_bundled_quiz_sample(e, assets, "XLSX"); }},
  };
}

TEST(DownloadSaves, SaveTheBytesAsReceivedUnderFreeNamesAndAnswerTheFullPath) {
  for (const auto& save : saves()) {
    SCOPED_TRACE(save.name);
    TempHome home;
    // Repeating the same save must not overwrite: the first gets the plain name, the second the
    // one with " (1)", and so on.
    for (int n = 0; n < 3; ++n) {
      auto saved = save.run(home.env());
      ASSERT_TRUE(saved.ok()) << saved.error();
      const auto expected = home.downloads / candidate_name(save.base, save.extension, n);
      EXPECT_EQ(saved.value(), expected.string());
      EXPECT_EQ(read_text(expected), save.bytes);
    }
  }
}

TEST(DownloadSaves, RefusedContentLeavesDownloadsUntouched) {
  for (const auto& save : saves()) {
    SCOPED_TRACE(save.name);
    TempHome home;
    // Downloads is usable here, so the refusal can come from the input alone.
    auto refused = save.run_refused(home.env());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), save.refused_with);
    EXPECT_TRUE(names_in(home.downloads).empty());
  }
}

TEST(DownloadSaves, FailuresOfThePlaceAnswerFixedSentences) {
  for (const auto& save : saves()) {
    SCOPED_TRACE(save.name);
    {
      // With no variables set there is neither a Downloads setting nor a home folder to fall back
      // on.
      auto nowhere = save.run(environment({}));
      ASSERT_FALSE(nowhere.ok());
      EXPECT_EQ(nowhere.error(), "Koravent could not locate the Downloads folder.");
    }
    {
      TempHome home;
      // Takes the names for n from 0 to 99, which is 100 files. The save must then give up and add
      // no further one, as the count below confirms.
      for (int n = 0; n <= 99; ++n) {
        write_text(home.downloads / candidate_name(save.base, save.extension, n), "old");
      }
      auto full = save.run(home.env());
      ASSERT_FALSE(full.ok());
      EXPECT_EQ(full.error(), "Too many copies of this sample already exist in Downloads.");
      EXPECT_EQ(names_in(home.downloads).size(), 100u);
    }
    {
      // A folder nobody may create files in: only the command's sentence, no system text.
      auto unwritable = save.run(environment({{"XDG_DOWNLOAD_DIR", "/proc/self"}}));
      ASSERT_FALSE(unwritable.ok());
      EXPECT_EQ(unwritable.error(), save.write_failure);
    }
    {
      TempHome home;
      // The contents are longer than 4 bytes, so a write stops partway. Being declared after home,
      // the limit ends before the temporary folder is cleaned up.
      FileSizeLimit limit(4);
      auto cut = save.run(home.env());
      ASSERT_FALSE(cut.ok());
      EXPECT_EQ(cut.error(), save.write_failure);
      EXPECT_TRUE(names_in(home.downloads).empty()) << "the torn file is removed";
    }
  }
}

TEST(DownloadSaves, BackupIsWrittenUnchangedNotReserialised) {
  TempHome home;
  // The outer whitespace, the number 1.50 and the escaped quotes inside the string each reveal a
  // rewrite. The product and key prefix are the earlier ones, which are accepted as well.
  const std::string dravemil =
      "\n{\"product\":\"Dravemil\",\"schemaVersion\":1,\"exportedAt\":1.50,"
      "\"data\":{\"dravemil.settings.v1\":\"{\\\"a\\\": 1}\"}}  ";
  auto saved = save_koravent_backup(home.env(), dravemil);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_text(saved.value()), dravemil);
}

TEST(DownloadSaves, SamplesAreTheWebInterfacesFilesByteForByte) {
  const auto& assets = config::embedded_asset_table();
  const auto csv = sample_quiz_bytes(assets, "csv");
  const auto workbook = sample_quiz_bytes(assets, "xlsx");
  ASSERT_TRUE(csv && workbook);
  EXPECT_EQ(*csv, read_text(web_sample("koravent-sample-quiz.csv")));
  EXPECT_EQ(*workbook, read_text(web_sample("koravent-sample-quiz.xlsx")));

  // Fixed size and digest also catch a change made to the web file itself, which the comparison
  // above would follow without notice.
  EXPECT_EQ(csv->size(), 2524u);
  EXPECT_EQ(sha256_hex(*csv), "e188ee54a89e034b4337d1711ea4d5aa65618032b3191d9c4655ac9dc5723ac2");
  EXPECT_TRUE(
      csv->starts_with("Question,Option A,Option B,Option C,Option D,Correct Answer,"
                       "Seconds,Points\r\n"));
  // A workbook is a ZIP archive, and these four bytes open its first entry.
  EXPECT_TRUE(workbook->starts_with("PK\x03\x04"));

  TempHome home;
  auto saved = save_bundled_quiz_sample(home.env(), assets, "csv");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved.value(), (home.downloads / "Koravent-sample-quiz.csv").string());
  EXPECT_EQ(read_text(saved.value()), *csv);
}

TEST(DownloadSaves, SampleFormatIsExactlyCsvOrXlsx) {
  const auto& assets = config::embedded_asset_table();
  // The format is compared exactly: no change of case, no trimming and no leading dot.
  for (const char* format : {"CSV", ".csv", "xls", " xlsx", "xlsx ", "", "json"}) {
    TempHome home;
    auto refused = save_bundled_quiz_sample(home.env(), assets, format);
    ASSERT_FALSE(refused.ok()) << format;
    EXPECT_EQ(refused.error(), "Unsupported sample format.");
    EXPECT_TRUE(names_in(home.downloads).empty());
  }
}

TEST(DownloadSaves, AProgramWithoutItsSampleSaysTheSaveFailed) {
  koravent::testing::AssetFixture fixture;
  // The table holds a page but no sample. Since "csv" is a valid format, the answer must be the
  // save failure and not the format sentence.
  fixture.add("/index.html", "<html></html>");
  TempHome home;
  auto missing = save_bundled_quiz_sample(home.env(), fixture.table(), "csv");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Koravent could not save the sample in Downloads.");
}

TEST(DownloadSaves, PathsThatAreNotUtf8ReachThePageWithReplacementCharacters) {
  TempFolder root;
  // The byte 0xFF cannot occur in UTF-8, though Linux allows it in a file name.
  const auto folder = root.path() / "Down\xFFloads";
  fs::create_directory(folder);
  auto saved = save_quiz_report(environment({{"XDG_DOWNLOAD_DIR", folder.string()}}), kQuiz);
  ASSERT_TRUE(saved.ok()) << saved.error();
  // The answer carries U+FFFD, the bytes EF BF BD, in place of 0xFF. It is text for display and
  // does not open the file, which lies in the folder with the original byte.
  EXPECT_EQ(saved.value(),
            root.path().string() + "/Down\xEF\xBF\xBDloads/Koravent-quiz-report.csv");
  EXPECT_TRUE(fs::exists(folder / "Koravent-quiz-report.csv"));
}

}  // namespace
}  // namespace koravent::exports::testing
