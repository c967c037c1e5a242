// An old company-centric vault (tests/fixtures/old_vault) migrated through the command with
// the real person, organisation and specialties records: every file is found afterwards at
// its new place with the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include <openssl/evp.h>

#include "call.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mv::test::call;
using nlohmann::json;

// Gives the digest as lower-case hex, two digits per byte with the high half first: 0x0A becomes
// 0a. EVP_Digest sets len, which bounds the loop, as md is sized for the longest digest.
std::string sha256(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 0xF];
  }
  return out;
}

// Relative path → hash of every file under `root`.
std::map<std::string, std::string> hashes(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = sha256(mv::test::read_file(e.path()));
  return out;
}

// Copies the fixture into a temporary folder, hashes it, migrates it and then looks up the old
// files at their new places. Directories are not in the hashes, so those that must exist are
// checked separately near the end.
TEST(MigrationFixture, OldVaultMigratesWithoutLosingAFile) {
  mv::test::TempDir d;
  fs::path v = d / "vault";
  fs::copy(fs::path(MV_SOURCE_DIR) / "tests/fixtures/old_vault", v, fs::copy_options::recursive);
  auto before = hashes(v);

  EXPECT_EQ(call("detect_vault_version", {{"vaultPath", v.string()}}).value["version"], 1);
  // Klaas already has a person folder in the new layout as well as a folder under Beta. His record
  // is read before the migration so that the merged one can be compared with it.
  json klaas_before =
      call("get_patient_metadata", {{"patient", "Klaas de Vries (1990-03-03)"}, {"vaultPath", v.string()}}).value;
  ASSERT_TRUE(klaas_before.is_object()) << klaas_before.dump();
  testing::internal::CaptureStderr();
  auto a = call("migrate_vault", {{"vaultPath", v.string()}});
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(a.ok) << a.value.dump() << err;
  // The four patients are the person folders under the companies: two in Acme, two in Beta. Jan is
  // in both and counts twice, and the folder Klaas already had is not counted.
  EXPECT_EQ(a.value, json::parse(R"({"success":true,"patients_migrated":4,"companies_migrated":2,"todos_migrated":2,
                                    "message":"Migration complete: 4 patients, 2 companies, 2 TODOs migrated"})"));
  EXPECT_EQ(call("detect_vault_version", {{"vaultPath", v.string()}}).value,
            (json{{"version", 2}, {"description", "Vuvod version 2"}}));

  // Where each file of the old vault went.
  const std::map<std::string, std::string> moved = {
      {"Acme/19800101 - Jan Jansen/Episode_2023-01-05/episode.md",
       "Jan Jansen (1980-01-01)/Occupational Medicine/Episode_2023-01-05/episode.md"},
      {"Acme/19800101 - Jan Jansen/Episode_2023-01-05/Reports/2023-01-05_intake.md",
       "Jan Jansen (1980-01-01)/Occupational Medicine/Episode_2023-01-05/Reports/2023-01-05_intake.md"},
      {"Acme/19800101 - Jan Jansen/Preventief_2024/notes.txt",
       "Jan Jansen (1980-01-01)/Occupational Medicine/Preventief_2024/notes.txt"},
      {"Acme/19751212 - Piet Pieters/Visit/Reports/visit.md",
       "Piet Pieters (1975-12-12)/Occupational Medicine/Visit/Reports/visit.md"},
      {"Acme/19751212 - Piet Pieters/Letters/letter.txt", "Piet Pieters (1975-12-12)/Letters/letter.txt"},
      {"Beta/19800101 - Jan Jansen/Episode_2024-02-02/Reports/2024-02-02_follow-up.md",
       "Jan Jansen (1980-01-01)/Occupational Medicine/Episode_2024-02-02/Reports/2024-02-02_follow-up.md"},
      {"Beta/19800101 - Jan Jansen/Episode_2024-02-02/recording.webm",
       "Jan Jansen (1980-01-01)/Occupational Medicine/Episode_2024-02-02/recording.webm"},
      {"Beta/19900303 - Klaas de Vries/Episode_9/Reports/k.md",
       "Klaas de Vries (1990-03-03)/Occupational Medicine/Episode_9/Reports/k.md"},
      {"Klaas de Vries (1990-03-03)/Occupational Medicine/Episode_1/Reports/old.md",
       "Klaas de Vries (1990-03-03)/Occupational Medicine/Episode_1/Reports/old.md"},
  };
  // Files the migration turns into something else, and the markers it removes.
  const std::set<std::string> transformed = {"Acme/_todos/call-hr.json", "Beta/_todos/call-hr.json",
                                             "Klaas de Vries (1990-03-03)/person.md", "Acme/company.json",
                                             "Acme/.DS_Store"};
  auto after = hashes(v);
  // A folder such as "19800101 - Jan Jansen" becomes "Jan Jansen (1980-01-01)", and what Acme and
  // Beta held for him ends up in that one folder. Episode folders go below Occupational Medicine;
  // Letters stays directly under the person.
  for (const auto& [old_path, hash] : before) {
    if (transformed.count(old_path)) continue;
    auto to = moved.find(old_path);
    // A new file in the fixture has to be entered in moved or transformed, or the test stops here;
    // the stop also keeps the end iterator from being dereferenced.
    ASSERT_NE(to, moved.end()) << "the test does not know where " << old_path << " goes";
    // Uses count, because operator[] would add an empty entry for a missing path and change
    // after.size(), which the last check relies on.
    ASSERT_TRUE(after.count(to->second)) << old_path << " is not at " << to->second;
    EXPECT_EQ(after[to->second], hash) << to->second;
  }
  EXPECT_FALSE(fs::exists(v / "Acme"));
  EXPECT_FALSE(fs::exists(v / "Beta"));

  // To-do files in the vault-wide folder, marked with their company.
  json acme_todo = json::parse(mv::test::read_file(v / "_general_todos/call-hr.json"));
  EXPECT_EQ(acme_todo["notes"], "[Migrated from company: Acme]\nurgent");
  EXPECT_EQ(acme_todo["scope"], (json{{"type", "general"}}));
  // Both companies had a call-hr.json, so the second one takes the suffix _2. Its notes hold the
  // marker line alone.
  json beta_todo = json::parse(mv::test::read_file(v / "_general_todos/call-hr_2.json"));
  EXPECT_EQ(beta_todo["notes"], "[Migrated from company: Beta]\n");
  EXPECT_EQ(beta_todo["text"], "Call HR at Beta");

  // Person records with their employed links; the existing person keeps its id and notes.
  auto person = [&](const std::string& folder) {
    auto r = call("get_patient_metadata", {{"patient", folder}, {"vaultPath", v.string()}});
    EXPECT_TRUE(r.ok) << folder << " " << r.value.dump();
    return r.value;
  };
  json jan = person("Jan Jansen (1980-01-01)");
  EXPECT_EQ(jan["name"], "Jan Jansen");
  EXPECT_EQ(jan["date_of_birth"], "1980-01-01");
  // One record now carries both links, since his two folders became one person.
  ASSERT_EQ(jan["companies"].size(), 2u);
  EXPECT_EQ(jan["companies"][0]["name"], "Acme");
  EXPECT_EQ(jan["companies"][0]["relationship"], "employed");
  EXPECT_EQ(jan["companies"][0]["active"], true);
  EXPECT_EQ(jan["companies"][1]["name"], "Beta");
  json klaas = person("Klaas de Vries (1990-03-03)");
  EXPECT_EQ(klaas["person_id"], "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(klaas["notes"], klaas_before["notes"]);
  // The companies member is the one the migration may change here, so it is taken out of copies of
  // both records and the rest has to be equal.
  json klaas_rest = klaas, before_rest = klaas_before;
  klaas_rest.erase("companies");
  before_rest.erase("companies");
  EXPECT_EQ(klaas_rest, before_rest);
  ASSERT_EQ(klaas["companies"].size(), 2u);
  // No file of the old vault lies under a Gamma folder, so this link comes from his earlier
  // record; the migrated one follows it.
  EXPECT_EQ(klaas["companies"][0]["name"], "Gamma");
  EXPECT_EQ(klaas["companies"][1]["name"], "Beta");
  for (const char* p : {"Jan Jansen (1980-01-01)", "Piet Pieters (1975-12-12)", "Klaas de Vries (1990-03-03)"}) {
    EXPECT_TRUE(fs::is_directory(v / p / "Occupational Medicine")) << p;
    EXPECT_TRUE(fs::is_directory(v / p / "Lab")) << p;
  }

  // The register, the specialties list and the version file.
  auto companies = call("get_all_companies", {{"vaultPath", v.string()}});
  ASSERT_TRUE(companies.ok) << companies.value.dump();
  std::set<std::string> names;
  for (const auto& c : companies.value) names.insert(c["name"]);
  // Gamma is absent here: the register lists the migrated companies, not each company a person is
  // linked to.
  EXPECT_EQ(names, (std::set<std::string>{"Acme", "Beta"}));
  EXPECT_TRUE(fs::exists(v / "_meta/specialties.json"));
  EXPECT_EQ(mv::test::read_file(v / "_meta/vault_version.json"), "{\n  \"version\": 2\n}");

  // A second run finds nothing more to move.
  testing::internal::CaptureStderr();
  auto again = call("migrate_vault", {{"vaultPath", v.string()}});
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.value["message"], "Migration complete: 0 patients, 0 companies, 0 TODOs migrated");
  // Compares the number of files, so an extra copy of a to-do or record made by the rerun would
  // show up.
  EXPECT_EQ(hashes(v).size(), after.size());
}

}  // namespace
