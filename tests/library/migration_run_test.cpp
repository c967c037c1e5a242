// The migration run over record services that keep their records as plain JSON files, so the
// run's own rules show without the person and organisation formats.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/text.h"
#include "modules/migration/run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the complete migration on temporary vaults, with record services that read and write plain
// JSON. Most of the services keep nothing in memory and work from the root they are given, so a
// second run with a fresh Doubles continues from what the first left on disk. Only the log service
// is tied to its Doubles object, which must therefore outlive the run. The tests compare the
// returned counts, the resulting folders and the log lines, because a skipped company or an
// unreadable record does not make the run fail.
struct Doubles {
  std::vector<std::string> lines;
  mv::migration::Services services() {
    mv::migration::Services s;
    // A register that cannot be read counts as an empty list, which is the state of a vault before
    // its first run. One that can be read must hold a JSON array, otherwise this throws.
    s.load_companies = [](const fs::path& root) -> mv::core::Result<std::vector<json>> {
      auto text = mv::core::read_text_file(root / "_meta/register.json");
      if (!text) return std::vector<json>{};
      return json::parse(*text).get<std::vector<json>>();
    };
    s.save_companies = [](const fs::path& root, const std::vector<json>& list) -> mv::core::Status {
      // Creating the deeper folder also creates _meta, which the stream on the next line needs
      // because it does not make folders itself.
      fs::create_directories(root / "_meta/companies");
      std::ofstream(root / "_meta/register.json") << json(list).dump();
      return {};
    };
    // The error texts matter beyond this function: the run puts them between parentheses in its
    // line about a skipped company.
    s.parse_company_json = [](std::string_view text) -> std::expected<json, std::string> {
      // With exceptions turned off, broken text gives a discarded value, which is then refused
      // together with valid JSON that is not an object.
      auto j = json::parse(text, nullptr, false);
      if (j.is_discarded() || !j.is_object()) return std::unexpected("not an object");
      if (!j.contains("name")) return std::unexpected("missing field `name`");
      if (!j.contains("organization_type")) j["organization_type"] = "client";
      return j;
    };
    // Three outcomes that the run treats differently: no person.md gives an empty optional and
    // leads to a new record, a broken one gives an error and is left alone, and a readable one is
    // extended.
    s.load_person = [](const fs::path& root, const std::string& folder) -> mv::core::Result<std::optional<json>> {
      fs::path p = root / folder / "person.md";
      if (!fs::exists(p)) return std::optional<json>{};
      auto text = mv::core::read_text_file(p);
      auto j = json::parse(*text, nullptr, false);
      if (j.is_discarded()) return mv::core::fail(mv::core::MavrelError::frontmatter_missing(p.string()));
      return std::optional<json>(j);
    };
    // The file is replaced as a whole, so fields survive only if the run passes them back in the
    // record.
    s.write_person_file = [](const fs::path& root, const std::string& folder, const json& record) -> mv::core::Status {
      fs::create_directories(root / folder);
      std::ofstream(root / folder / "person.md") << record.dump();
      return {};
    };
    // Lab is marked to be created and GP is not; the tests look for the Lab folder in a migrated
    // person.
    s.builtin_specialties = [] {
      return nlohmann::ordered_json::parse(R"({"specialties":[{"name":"Occupational Medicine","alwaysCreate":true},
                                                              {"name":"Lab","alwaysCreate":true},{"name":"GP","alwaysCreate":false}]})");
    };
    s.log = [this](const std::string& l) { lines.push_back(l); };
    return s;
  }
};

json read_json(const fs::path& p) { return json::parse(mv::test::read_file(p)); }

TEST(MigrationRun, MissingAndEmptyVaults) {
  mv::test::TempDir d;
  Doubles dbl;
  auto missing = mv::migration::run_vault_migration((d / "nope").string(), dbl.services());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), mv::core::MavrelError::file_not_found("Vuvod directory does not exist"));
  EXPECT_FALSE(fs::exists(d / "nope"));

  fs::create_directories(d / "empty");
  auto r = mv::migration::run_vault_migration((d / "empty").string(), dbl.services());
  ASSERT_TRUE(r) << mv::core::describe_error(r.error());
  // Comparing the text rather than the value pins the order of the members too.
  EXPECT_EQ(
      mv::core::to_json_value(*r).dump(),
      R"({"success":true,"patients_migrated":0,"companies_migrated":0,"todos_migrated":0,"message":"Migration complete: 0 patients, 0 companies, 0 TODOs migrated"})");
  EXPECT_TRUE(fs::is_directory(d / "empty/_meta/companies"));
  // Even a vault with nothing to migrate is stamped with version 2.
  EXPECT_EQ(mv::test::read_file(d / "empty/_meta/vault_version.json"), "{\n  \"version\": 2\n}");
  EXPECT_TRUE(fs::exists(d / "empty/_meta/specialties.json"));
}

TEST(MigrationRun, CompaniesOfEveryKind) {
  mv::test::TempDir d;
  fs::path v = d / "v";
  // A client whose record carries another name than its folder.
  d.write("v/Acme/company.json", R"({"name": "Acme B.V.", "organization_type": "client"})");
  d.write("v/Acme/19800101 - Sample Person/Episode_1/Reports/r.md", "r");
  // This file would keep the company folder from being empty, so the run deletes it before trying
  // to remove the folder.
  d.write("v/Acme/.DS_Store", "x");
  // Not a patient: stays where it is, and so does its company folder.
  d.write("v/Acme/Contracts/c.pdf", "pdf");
  // An arbodienst: registered, nothing moved, company.json removed, folder stays.
  d.write("v/Arbo/company.json", R"({"name": "Arbo", "organization_type": "arbodienst"})");
  d.write("v/Arbo/19700101 - Other/Episode_9/x", "x");
  // Unparseable: skipped and left alone.
  d.write("v/Broken/company.json", "{nope");
  d.write("v/Broken/19900101 - Kept/Episode_1/x", "x");
  // No company.json, legacy folders: a default client.
  d.write("v/Gamma/19850505 - Third/Episode_2/x", "x");
  // A person.md next to legacy patient folders does not hide them: the folder is a company
  // folder (as detection reports it), its patient moves out and its own files stay.
  d.write("v/Jan (1960-01-01)/person.md", R"({"name": "Jan", "companies": [{"name": "Gamma"}]})");
  d.write("v/Jan (1960-01-01)/Lab/l.md", "l");
  d.write("v/Jan (1960-01-01)/19000101 - Left behind/x", "x");
  // A person.json protects its folder.
  d.write("v/Kees (1970-01-01)/person.json", R"({"name": "Kees"})");
  d.write("v/Kees (1970-01-01)/19000101 - Not a patient/x", "x");
  // A person folder without a record gets one.
  fs::create_directories(v / "Loose (1999-09-09)/Lab");
  fs::create_directories(v / "No Parentheses");

  Doubles dbl;
  auto r = mv::migration::run_vault_migration(v.string(), dbl.services());
  ASSERT_TRUE(r) << mv::core::describe_error(r.error());
  // The three are Sample Person, Third and Left behind. The patients under Arbo, Broken and Kees
  // are not moved.
  EXPECT_EQ(r->patients_migrated, 3u);
  // Five company folders are found: Acme, Arbo, Broken, Gamma and Jan. Broken is part of the count
  // although it is skipped, so the register below has only four entries.
  EXPECT_EQ(r->companies_migrated, 5u);
  EXPECT_EQ(r->message, "Migration complete: 3 patients, 5 companies, 0 TODOs migrated");

  json reg = read_json(v / "_meta/register.json");
  std::vector<std::string> names;
  for (const auto& c : reg) names.push_back(c["name"]);
  // The two folders without company.json come first, under their folder names. The other two
  // follow under the name inside their record, hence "Acme B.V." and not "Acme".
  EXPECT_EQ(names, (std::vector<std::string>{"Gamma", "Jan (1960-01-01)", "Acme B.V.", "Arbo"}));

  json p = read_json(v / "Sample Person (1980-01-01)/person.md");
  // Name and birth date are both taken from the new folder name, "Sample Person (1980-01-01)".
  EXPECT_EQ(p["name"], "Sample Person");
  EXPECT_EQ(p["date_of_birth"], "1980-01-01");
  EXPECT_EQ(p["person_id"], "");
  // The link carries the folder name "Acme", while the register has "Acme B.V.".
  EXPECT_EQ(p["companies"], json::parse(R"([{"name":"Acme","relationship":"employed","active":true}])"));
  EXPECT_TRUE(fs::is_directory(v / "Sample Person (1980-01-01)/Occupational Medicine/Episode_1/Reports"));
  EXPECT_TRUE(fs::is_directory(v / "Sample Person (1980-01-01)/Lab"));
  EXPECT_TRUE(fs::exists(v / "Third (1985-05-05)/Occupational Medicine/Episode_2/x"));

  EXPECT_TRUE(fs::exists(v / "Acme/Contracts/c.pdf"));
  // The record is deleted even though the Contracts folder keeps the company folder itself in
  // place.
  EXPECT_FALSE(fs::exists(v / "Acme/company.json"));
  EXPECT_FALSE(fs::exists(v / "Acme/.DS_Store"));
  EXPECT_TRUE(fs::exists(v / "Arbo/19700101 - Other/Episode_9/x"));
  EXPECT_FALSE(fs::exists(v / "Arbo/company.json"));
  EXPECT_EQ(mv::test::read_file(v / "Broken/company.json"), "{nope");
  EXPECT_TRUE(fs::exists(v / "Broken/19900101 - Kept/Episode_1/x"));
  // Its only patient has moved out, so nothing is left and the folder is removed.
  EXPECT_FALSE(fs::exists(v / "Gamma"));
  EXPECT_TRUE(fs::exists(v / "Left behind (1900-01-01)/x"));
  // The company is named after the folder as a whole, including the date, because there is no
  // company.json to give another name.
  EXPECT_EQ(read_json(v / "Left behind (1900-01-01)/person.md")["companies"][0]["name"], "Jan (1960-01-01)");
  EXPECT_TRUE(fs::exists(v / "Jan (1960-01-01)/Lab/l.md"));
  // An exact comparison of the text: writing the record again through dump() would drop the spaces
  // and reorder the members, so this shows that the file was not touched.
  EXPECT_EQ(mv::test::read_file(v / "Jan (1960-01-01)/person.md"),
            R"({"name": "Jan", "companies": [{"name": "Gamma"}]})");
  EXPECT_TRUE(fs::exists(v / "Kees (1970-01-01)/19000101 - Not a patient/x"));

  json loose = read_json(v / "Loose (1999-09-09)/person.md");
  // No company brought this person in, so the new record has an empty list of links.
  EXPECT_EQ(loose["companies"], json::array());
  EXPECT_TRUE(fs::is_directory(v / "Loose (1999-09-09)/Occupational Medicine"));
  // Without a part in parentheses the folder does not count as a person folder and gets no record.
  EXPECT_FALSE(fs::exists(v / "No Parentheses/person.md"));

  // Looks for a complete line, wherever it stands in the log, so the order of the messages is not
  // fixed.
  auto has = [&](const std::string& line) {
    return std::find(dbl.lines.begin(), dbl.lines.end(), line) != dbl.lines.end();
  };
  EXPECT_TRUE(
      has("[Migration] Skipping company 'Broken' — company.json unreadable/unparseable (not an object). Fix the file "
          "and re-run."));
  EXPECT_TRUE(has("[Migration] Not a patient folder, left in place: " + (v / "Acme/Contracts").string()));
  EXPECT_TRUE(has("[Migration] Could not remove " + (v / "Acme").string() + ": Directory not empty (os error 39)"));
  // The deletion is tried without checking first, so a company folder that has no .DS_Store logs
  // this line and the run goes on.
  EXPECT_TRUE(has("[Migration] Could not remove .DS_Store in " + (v / "Gamma").string() +
                  ": No such file or directory (os error 2)"));

  // A second run continues with what is left: the arbodienst folder is now found by its
  // legacy folders and migrated as a default client.
  Doubles again;
  auto r2 = mv::migration::run_vault_migration(v.string(), again.services());
  ASSERT_TRUE(r2);
  // Only the patient under Arbo is new: the first run deleted that company.json, so the
  // organisation type no longer holds the move back. Broken is still skipped.
  EXPECT_EQ(r2->patients_migrated, 1u);
  EXPECT_TRUE(fs::exists(v / "Other (1970-01-01)/Occupational Medicine/Episode_9/x"));
  EXPECT_FALSE(fs::exists(v / "Arbo"));
  json p2 = read_json(v / "Sample Person (1980-01-01)/person.md");
  // The link to Acme from the first run is still the only one.
  EXPECT_EQ(p2["companies"].size(), 1u);  // no duplicate links
}

TEST(MigrationRun, ExistingRecordsGainOnlyNewLinksAndBrokenOnesStayUntouched) {
  mv::test::TempDir d;
  fs::path v = d / "v";
  // The Acme link is inactive and lacks a relationship, so a run that rebuilt existing links would
  // show up in the comparison below.
  d.write("v/Sample Person (1980-01-01)/person.md",
          R"({"name": "Sample Person", "notes": "keep", "companies": [{"name": "Acme", "active": false}]})");
  d.write("v/Acme/19800101 - Sample Person/Episode_A/x", "a");
  d.write("v/Beta/19800101 - Sample Person/Episode_B/x", "b");
  d.write("v/Bad (2000-01-01)/person.md", "not json");
  // The digits 19991231 lead to the folder "Bad (1999-12-31)", so this patient is merged into the
  // folder whose record cannot be parsed.
  d.write("v/Acme/19991231 - Bad/Episode_C/x", "c");
  // "Bad (1999-12-31)" is the folder's person name; the broken record lives elsewhere.
  fs::rename(v / "Bad (2000-01-01)", v / "Bad (1999-12-31)");
  std::string broken = mv::test::read_file(v / "Bad (1999-12-31)/person.md");

  Doubles dbl;
  auto r = mv::migration::run_vault_migration(v.string(), dbl.services());
  // An unreadable record costs a warning and not the run.
  ASSERT_TRUE(r) << mv::core::describe_error(r.error());
  json p = read_json(v / "Sample Person (1980-01-01)/person.md");
  EXPECT_EQ(p["notes"], "keep");
  // Acme keeps its own values as they were. Only Beta is added, with the defaults for a new link.
  EXPECT_EQ(p["companies"],
            json::parse(R"([{"name":"Acme","active":false},{"name":"Beta","relationship":"employed","active":true}])"));
  EXPECT_TRUE(fs::exists(v / "Sample Person (1980-01-01)/Occupational Medicine/Episode_A/x"));
  EXPECT_TRUE(fs::exists(v / "Sample Person (1980-01-01)/Occupational Medicine/Episode_B/x"));
  EXPECT_EQ(mv::test::read_file(v / "Bad (1999-12-31)/person.md"), broken);
  // The search uses the start of the line only, because the message goes on with a path inside the
  // temporary directory.
  bool warned = false;
  for (const auto& l : dbl.lines)
    if (l.starts_with("[Migration] Warning: could not read metadata for 'Bad (1999-12-31)': Frontmatter missing in "))
      warned = true;
  EXPECT_TRUE(warned);
}

TEST(MigrationRun, AMoveThatFailsStopsTheRunBeforeTheRegisterAndVersionFile) {
  mv::test::TempDir d;
  fs::path v = d / "v";
  // This patient can be moved without trouble and is expected to be done before the one that
  // fails, which shows that earlier moves are not rolled back.
  d.write("v/Acme/19800101 - First/Episode_1/x", "1");
  d.write("v/Acme/19800101 - Sample Person/Episode_2/x", "2");
  // The file blocks the name that 19800101 - Sample Person would get, so that move fails.
  d.write("v/Sample Person (1980-01-01)", "a file where the person folder would go");
  Doubles dbl;
  auto r = mv::migration::run_vault_migration(v.string(), dbl.services());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), mv::core::ErrorKind::RenameError);
  EXPECT_EQ(r.error().text().rfind("Failed to move patient '19800101 - Sample Person' from 'Acme': ", 0), 0u)
      << r.error().text();
  EXPECT_TRUE(fs::exists(v / "First (1980-01-01)/Occupational Medicine/Episode_1/x"));  // done before stays done
  // The patient whose move failed is still complete in the company folder.
  EXPECT_TRUE(fs::exists(v / "Acme/19800101 - Sample Person/Episode_2/x"));
  // Both files are absent after the failure, so a half-moved vault is not recorded as version 2.
  EXPECT_FALSE(fs::exists(v / "_meta/register.json"));
  EXPECT_FALSE(fs::exists(v / "_meta/vault_version.json"));
}

}  // namespace
