// Vault version detection, patient folder relocation and company to-do files.

#include <gtest/gtest.h>

#include <filesystem>

#include "call.h"
#include "modules/migration/company_todos.h"
#include "modules/migration/relocate.h"
#include "modules/migration/version.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mv::test::call;
using nlohmann::json;

// Checks the pieces of the vault migration one at a time, on folders built in a temporary
// directory. Detection goes through the command table and is compared as JSON, while relocation
// and the to-do move are called directly and judged by what is then on disk. Those direct calls
// report what they leave in place through a log callback and still succeed, so Lines gathers that
// text and the tests count its entries. One Lines object often serves several calls in a test,
// which makes a count cover the earlier calls as well.
struct Lines {
  std::vector<std::string> lines;
  mv::migration::Log log() {
    // The callback holds a pointer to this object, so the Lines must stay alive and in place for
    // as long as the callback can be called.
    return [this](const std::string& l) { lines.push_back(l); };
  }
};

void mkdir(const mv::test::TempDir& d, const std::string& rel) { fs::create_directories(d / rel); }

// Only for calls that should succeed: an error answer fails the expectation here, but its value is
// still returned, so the caller's own comparison runs too. Tests that want an error use call()
// directly.
json detect(const fs::path& root) {
  auto a = call("detect_vault_version", {{"vaultPath", root.string()}});
  EXPECT_TRUE(a.ok) << a.value.dump();
  return a.value;
}

TEST(DetectVaultVersion, Rules) {
  // Each case builds its vault under "v" and names the exact version and description. Two
  // descriptions exist for version 1 and several paths lead to version 2, so the description shows
  // which rule answered.
  struct Case {
    const char* what;
    std::function<void(const mv::test::TempDir&)> make;
    unsigned version;
    const char* description;
  } cases[] = {
      {"empty", [](auto&) {}, 0, "Empty or unrecognized vault"},
      {"files only", [](auto& d) { d.write("v/notes.txt", "x"); }, 0, "Empty or unrecognized vault"},
      {"company with patient",
       [](auto& d) {
         // company.json together with one ordinary subfolder is enough for version 1. The
         // patient-style name is not what decides here, as the later case with "Someone" shows.
         d.write("v/Acme/company.json", "{}");
         mkdir(d, "v/Acme/19800101 - Sample Person");
       },
       1, "Old company-centric vault format detected"},
      {"company with only _todos",
       [](auto& d) {
         // The counterpart of the case above: _todos does not count as a subfolder, so
         // company.json on its own proves nothing and the answer falls to 0.
         d.write("v/Acme/company.json", "{}");
         mkdir(d, "v/Acme/_todos");
       },
       0, "Empty or unrecognized vault"},
      {"legacy folders without company.json", [](auto& d) { mkdir(d, "v/Acme/19800101 - Sample Person"); }, 1,
       "Old company-centric vault format detected (unmigrated patient folders)"},
      {"person file protects",
       [](auto& d) {
         // patient.json wins over both signs of an old company, the company.json and the
         // legacy-named subfolder. Without it this folder would give version 1.
         d.write("v/Jan (1980-01-01)/company.json", "{}");
         d.write("v/Jan (1980-01-01)/patient.json", "{}");
         mkdir(d, "v/Jan (1980-01-01)/19800101 - X");
       },
       2, "Person-centric vault format (no version file)"},
      {"person.md next to legacy folders is a company",
       [](auto& d) {
         // Unlike patient.json and person.json, a person.md does not protect its folder once
         // legacy patient folders sit beside it. The next case differs only in the person file and
         // gives 2 instead of 1.
         d.write("v/Jan (1980-01-01)/person.md", "---\nname: Jan\n---\n");
         mkdir(d, "v/Jan (1980-01-01)/19800101 - X");
       },
       1, "Old company-centric vault format detected (unmigrated patient folders)"},
      {"person.json next to legacy folders is a person",
       [](auto& d) {
         d.write("v/Jan (1980-01-01)/person.json", "{}");
         mkdir(d, "v/Jan (1980-01-01)/19800101 - X");
       },
       2, "Person-centric vault format (no version file)"},
      {"not legacy names",
       [](auto& d) {
         // Four near misses in one folder: seven digits, no spaces around the hyphen, nothing
         // after the separator, and a letter O among the digits. If one of them were accepted, the
         // whole case would turn into version 1.
         mkdir(d, "v/A/1980010 - X");
         mkdir(d, "v/A/19800101-X");
         mkdir(d, "v/A/19800101 - ");
         mkdir(d, "v/A/198O0101 - X");
       },
       0, "Empty or unrecognized vault"},
      {"version file", [](auto& d) { d.write("v/_meta/vault_version.json", R"({"version": 2})"); }, 2,
       "Vuvod version 2"},
      {"other version with more members",
       [](auto& d) { d.write("v/_meta/vault_version.json", R"({"version": 7, "note": "x"})"); }, 7, "Vuvod version 7"},
      {"unreadable version files fall through",
       [](auto& d) {
         // The version is a string, not a number, so the file is passed over and person.md
         // decides. Both would lead to 2, so only the description shows that the file was not
         // used.
         d.write("v/_meta/vault_version.json", R"({"version": "2"})");
         d.write("v/Sample Person (1980-01-01)/person.md", "---\nname: x\n---\n");
       },
       2, "Person-centric vault format (no version file)"},
      {"old company beats the version file",
       [](auto& d) {
         // The old layout is looked at before the version file: a recorded version 2 does not hide
         // a company folder that still has content.
         d.write("v/_meta/vault_version.json", R"({"version": 2})");
         d.write("v/Acme/company.json", "{}");
         mkdir(d, "v/Acme/Someone");
       },
       1, "Old company-centric vault format detected"},
      {"underscore folders are ignored",
       [](auto& d) {
         // Without the leading underscore this folder would count twice over as an old company, by
         // its company.json and by its legacy subfolder.
         d.write("v/_archive/company.json", "{}");
         mkdir(d, "v/_archive/19800101 - X");
       },
       0, "Empty or unrecognized vault"},
  };
  for (const auto& k : cases) {
    mv::test::TempDir d;
    // The root must exist even for the case that adds nothing, because a missing root has a
    // description of its own.
    mkdir(d, "v");
    k.make(d);
    json got = detect(d / "v");
    // The whole object is compared, so an extra member in the answer fails as well.
    EXPECT_EQ(got, (json{{"version", k.version}, {"description", k.description}})) << k.what;
  }
  // A negative number and malformed JSON are both passed over like a missing version file, and the
  // 2 then comes from person.json.
  for (const char* broken : {R"({"version": -1})", "{oops"}) {
    mv::test::TempDir d;
    d.write("v/_meta/vault_version.json", broken);
    d.write("v/P (1)/person.json", "{}");
    EXPECT_EQ(detect(d / "v")["version"], 2) << broken;
  }
}

TEST(DetectVaultVersion, FollowsLinksAndRereadsTheVaultOnEveryCall) {
  mv::test::TempDir d;
  mkdir(d, "v");
  EXPECT_EQ(detect(d / "v")["description"], "Empty or unrecognized vault");

  // A link at the root to an old company folder counts as that folder.
  d.write("elsewhere/Acme/company.json", "{}");
  // The legacy folder is also the subfolder that company.json needs, so the linked company is
  // complete and gets the plain version 1 description.
  mkdir(d, "elsewhere/Acme/19800101 - Sample Person");
  fs::create_directory_symlink(d / "elsewhere/Acme", d / "v/Acme");
  EXPECT_EQ(detect(d / "v")["description"], "Old company-centric vault format detected");

  // Each change shows in the next call.
  fs::remove(d / "v/Acme");
  d.write("v/_meta/vault_version.json", R"({"version": 2})");
  EXPECT_EQ(detect(d / "v")["description"], "Vuvod version 2");
  // The version file has to go first, or it would keep answering before the person folder is
  // considered.
  fs::remove_all(d / "v/_meta");
  d.write("v/P (1)/person.md", "---\nname: x\n---\n");
  EXPECT_EQ(detect(d / "v")["description"], "Person-centric vault format (no version file)");
  // The target is never created. A link that leads nowhere must be ignored, not turn the whole
  // detection into an error.
  fs::create_symlink(d / "nowhere", d / "v/Dangling");
  EXPECT_EQ(detect(d / "v")["description"], "Person-centric vault format (no version file)");
}

TEST(DetectVaultVersion, RootThatIsNotAFolder) {
  mv::test::TempDir d;
  d.write("file", "x");
  auto a = call("detect_vault_version", {{"vaultPath", (d / "file").string()}});
  EXPECT_EQ(a.value, mv::test::error_json("FileReadError", "Not a directory (os error 20)"));
  // A path below a regular file counts as a missing vault and gives a normal answer with version
  // 0, while the file itself as root is an error.
  EXPECT_EQ(detect(d / "file/below"), (json{{"version", 0}, {"description", "Vuvod directory does not exist"}}));
}

TEST(DetectVaultVersion, MissingRootCreatesNothing) {
  mv::test::TempDir d;
  // For detection a missing vault is an ordinary result; migrate_vault answers the same situation
  // with a FileNotFound error.
  EXPECT_EQ(detect(d / "nope"), (json{{"version", 0}, {"description", "Vuvod directory does not exist"}}));
  EXPECT_FALSE(fs::exists(d / "nope"));
}

TEST(Relocation, LegacyNames) {
  using mv::migration::legacy_person_folder_name;
  // The eight digits are cut as 4-2-2, so 19800101 becomes 1980-01-01 and moves behind the name in
  // parentheses.
  EXPECT_EQ(legacy_person_folder_name("19800101 - Sample Person"), "Sample Person (1980-01-01)");
  EXPECT_EQ(legacy_person_folder_name("19800101 -   Sample Person  "), "Sample Person (1980-01-01)");
  // A name that already contains parentheses is left as it is, since the result would carry two
  // groups.
  EXPECT_EQ(legacy_person_folder_name("19800101 - Sample (Person)"), "19800101 - Sample (Person)");
  EXPECT_EQ(legacy_person_folder_name("Sample Person (1980-01-01)"), "Sample Person (1980-01-01)");
  EXPECT_EQ(legacy_person_folder_name("Sample Person"), "Sample Person");
  EXPECT_EQ(legacy_person_folder_name("2024 - X"), "2024 - X");
  // Only the count of digits matters, not whether they form a real date.
  EXPECT_EQ(legacy_person_folder_name("99999999 - X"), "X (9999-99-99)");
}

TEST(Relocation, MoveThenMergeFromASecondCompany) {
  mv::test::TempDir d;
  fs::path root = d / "v";
  d.write("v/Acme/19800101 - Sample Person/Episode_2023-01-05/Reports/r.md", "r1");
  d.write("v/Acme/19800101 - Sample Person/Preventief_2024/x.txt", "p");
  d.write("v/Acme/19800101 - Sample Person/Visit/Reports/v.md", "v");
  d.write("v/Acme/19800101 - Sample Person/Notes/n.txt", "n");
  d.write("v/Acme/19800101 - Sample Person/_cases/c.json", "c");
  d.write("v/Beta/19800101 - Sample Person/Episode_2023-01-05/Reports/other.md", "clash");
  d.write("v/Beta/19800101 - Sample Person/Episode_2025/Reports/new.md", "new");
  // Filled by both calls below: it maps the new person folder name to the companies the patient
  // came from, in order of the calls.
  mv::migration::PersonCompanies map;
  Lines lines;
  // The target does not exist yet, so the whole folder moves. Episode_ and Preventief_ folders
  // then go under "Occupational Medicine", and so does Visit, which has no such prefix but holds a
  // Reports folder. Notes and _cases stay at the top level.
  ASSERT_TRUE(mv::migration::relocate_patient_folder(root, "Acme", root / "Acme/19800101 - Sample Person",
                                                     "19800101 - Sample Person", map, lines.log()));
  fs::path p = root / "Sample Person (1980-01-01)";
  EXPECT_FALSE(fs::exists(root / "Acme/19800101 - Sample Person"));
  EXPECT_EQ(mv::test::read_file(p / "Occupational Medicine/Episode_2023-01-05/Reports/r.md"), "r1");
  EXPECT_TRUE(fs::exists(p / "Occupational Medicine/Preventief_2024/x.txt"));
  EXPECT_TRUE(fs::exists(p / "Occupational Medicine/Visit/Reports/v.md"));
  EXPECT_TRUE(fs::exists(p / "Notes/n.txt"));
  EXPECT_TRUE(fs::exists(p / "_cases/c.json"));

  // Now the person folder exists and the content is merged episode by episode. A clash on one
  // episode does not fail the call: Episode_2025 still moves.
  ASSERT_TRUE(mv::migration::relocate_patient_folder(root, "Beta", root / "Beta/19800101 - Sample Person",
                                                     "19800101 - Sample Person", map, lines.log()));
  EXPECT_EQ(mv::test::read_file(p / "Occupational Medicine/Episode_2025/Reports/new.md"), "new");
  // The clashing episode stays in the source, named in a line; nothing was mixed into the target.
  EXPECT_EQ(mv::test::read_file(root / "Beta/19800101 - Sample Person/Episode_2023-01-05/Reports/other.md"), "clash");
  EXPECT_FALSE(fs::exists(p / "Occupational Medicine/Episode_2023-01-05/Reports/other.md"));
  // The count covers both calls, so the first move must have logged nothing.
  ASSERT_EQ(lines.lines.size(), 1u);
  EXPECT_EQ(lines.lines[0],
            "[Migration] NOT merging episode 'Episode_2023-01-05' — the target already has one with that name; left in "
            "place.");
  EXPECT_EQ(map["Sample Person (1980-01-01)"], (std::vector<std::string>{"Acme", "Beta"}));
}

TEST(Relocation, GatheringRules) {
  mv::test::TempDir d;
  fs::path root = d / "v";
  // A merge into a person folder without "Occupational Medicine" lands on its top level first.
  d.write("v/P (1)/Episode_old/Reports/a.md", "a");
  // Written under a legacy name and renamed below to "P (1)", which equals the name of the person
  // folder at the root, so the call has to merge.
  d.write("v/Acme/19800101 - P/Episode_new/x", "x");
  mv::migration::PersonCompanies map;
  Lines lines;
  // Already in person form: kept as is.
  fs::rename(root / "Acme/19800101 - P", root / "Acme/P (1)");
  ASSERT_TRUE(mv::migration::relocate_patient_folder(root, "Acme", root / "Acme/P (1)", "P (1)", map, lines.log()));
  // Gathering after the merge also takes the episode that was at the top level of the target
  // before, not just the one that arrived.
  EXPECT_TRUE(fs::exists(root / "P (1)/Occupational Medicine/Episode_old/Reports/a.md"));
  EXPECT_TRUE(fs::exists(root / "P (1)/Occupational Medicine/Episode_new/x"));

  // A person folder that has "Occupational Medicine" is never reorganised.
  mkdir(d, "v/Q (2)/Occupational Medicine");
  mkdir(d, "v/Q (2)/Episode_1");
  // An existing "Occupational Medicine" folder stops the gathering, even when it is empty, so
  // Episode_1 stays where it is.
  ASSERT_TRUE(mv::migration::move_episodes_into_occupational_medicine(root / "Q (2)"));
  EXPECT_TRUE(fs::exists(root / "Q (2)/Episode_1"));

  // No episode folder: an empty "Occupational Medicine" is created.
  mkdir(d, "v/R (3)/Notes");
  ASSERT_TRUE(mv::migration::move_episodes_into_occupational_medicine(root / "R (3)"));
  EXPECT_TRUE(fs::is_directory(root / "R (3)/Occupational Medicine"));
  EXPECT_TRUE(fs::is_empty(root / "R (3)/Occupational Medicine"));
}

TEST(Relocation, AMoveNeverReplacesWhatIsThere) {
  mv::test::TempDir d;
  fs::path root = d / "v";
  // A regular file takes the name the patient folder would get, so the move has to fail rather
  // than replace it.
  d.write("v/Sample Person (1980-01-01)", "a file, not a folder");
  d.write("v/Acme/19800101 - Sample Person/Episode_1/x", "x");
  mv::migration::PersonCompanies map;
  Lines lines;
  auto r = mv::migration::relocate_patient_folder(root, "Acme", root / "Acme/19800101 - Sample Person",
                                                  "19800101 - Sample Person", map, lines.log());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), mv::core::ErrorKind::RenameError);
  // rfind with position 0 tests for a prefix. The rest of the message is the reason for the
  // failure, which is not pinned here.
  EXPECT_EQ(r.error().text().rfind("Failed to move patient '19800101 - Sample Person' from 'Acme': ", 0), 0u);
  EXPECT_EQ(mv::test::read_file(root / "Sample Person (1980-01-01)"), "a file, not a folder");
  EXPECT_TRUE(fs::exists(root / "Acme/19800101 - Sample Person/Episode_1/x"));
}

TEST(CompanyTodos, CopiesMarksAndRemoves) {
  mv::test::TempDir d;
  fs::path root = d / "v";
  fs::path acme = root / "Acme";
  Lines lines;
  mkdir(d, "v/Acme");
  // Without a _todos folder the count is 0 and _general_todos is not created for nothing.
  EXPECT_EQ(*mv::migration::migrate_company_todos(root, "Acme", acme, lines.log()), 0u);
  EXPECT_FALSE(fs::exists(root / "_general_todos"));

  // An object gets the company marker in front of its notes and its scope reduced to general. The
  // number 1e2 shows how values are rewritten: it comes out as 100.0.
  d.write("v/Acme/_todos/a.json",
          R"({"text": "Call back", "notes": "urgent", "scope": {"type": "company", "name": "Acme"}, "n": 1e2})");
  // Null notes are treated as empty text, which leaves the marker and its line break.
  d.write("v/Acme/_todos/b.json", R"({"text": "x", "notes": null})");
  // Valid JSON counts whatever the file name or the kind of value. An array has no notes to mark,
  // so it is copied with only its layout changed.
  d.write("v/Acme/_todos/list", R"(["one", 2])");
  d.write("v/Acme/_todos/c.json.json", R"("just text")");
  d.write("v/_general_todos/a.json", "{}");
  d.write("v/_general_todos/list", "{}");
  // With list and list_2.json both taken, the search goes on to list_3.json; the numbered name
  // gains .json although the source had no extension.
  d.write("v/_general_todos/list_2.json", "{}");
  d.write("v/_general_todos/c.json.json", "{}");
  d.write("v/Acme/_todos/readme.txt", "plain text");
  mkdir(d, "v/Acme/_todos/sub");
  auto n = mv::migration::migrate_company_todos(root, "Acme", acme, lines.log());
  ASSERT_TRUE(n);
  // The four are a.json, b.json, list and c.json.json. The plain text file and the subfolder are
  // not counted.
  EXPECT_EQ(*n, 4u);
  EXPECT_EQ(
      mv::test::read_file(root / "_general_todos/a_2.json"),
      "{\n  \"n\": 100.0,\n  \"notes\": \"[Migrated from company: Acme]\\nurgent\",\n  \"scope\": {\n    \"type\": "
      "\"general\"\n  },\n  \"text\": \"Call back\"\n}");
  EXPECT_EQ(json::parse(mv::test::read_file(root / "_general_todos/b.json"))["notes"],
            "[Migrated from company: Acme]\n");
  EXPECT_EQ(mv::test::read_file(root / "_general_todos/list_3.json"), "[\n  \"one\",\n  2\n]");
  // The taken name c.json.json leads to c_2.json, so both endings are dropped before the number is
  // added.
  EXPECT_EQ(mv::test::read_file(root / "_general_todos/c_2.json"), "\"just text\"");
  EXPECT_EQ(mv::test::read_file(root / "_general_todos/a.json"), "{}");
  EXPECT_FALSE(fs::exists(acme / "_todos/a.json"));
  EXPECT_TRUE(fs::exists(acme / "_todos/readme.txt"));
  EXPECT_TRUE(fs::exists(acme / "_todos/sub"));
  // The subfolder gets no line of its own; it shows only in that _todos could not be removed.
  ASSERT_EQ(lines.lines.size(), 2u);
  EXPECT_EQ(lines.lines[0], "[Migration] NOT migrating unparseable todo " + (acme / "_todos/readme.txt").string() +
                                " — left in place.");
  EXPECT_EQ(lines.lines[1],
            "[Migration] Could not remove dir " + (acme / "_todos").string() + ": Directory not empty (os error 39)");

  // An empty _todos is removed.
  mkdir(d, "v/Beta/_todos");
  // Nothing to copy still means cleaning up: the count is 0, yet the empty folder goes.
  EXPECT_EQ(*mv::migration::migrate_company_todos(root, "Beta", root / "Beta", lines.log()), 0u);
  EXPECT_FALSE(fs::exists(root / "Beta/_todos"));
}

}  // namespace

namespace {

TEST(MigrationCommands, VaultPathErrors) {
  // Both commands refuse a path with '..' in it before looking at the disk for a vault, so a path
  // that does not exist gives this error and not a missing-vault answer.
  for (const char* cmd : {"detect_vault_version", "migrate_vault"}) {
    auto a = mv::test::call(cmd, {{"vaultPath", "x/../y"}});
    EXPECT_EQ(a.value, mv::test::error_json("ValidationError", "Vuvod path must not contain '..' components")) << cmd;
  }
  mv::test::TempDir d;
  auto missing = mv::test::call("migrate_vault", {{"vaultPath", (d / "absent").string()}});
  EXPECT_EQ(missing.value, mv::test::error_json("FileNotFound", "Vuvod directory does not exist"));
  EXPECT_FALSE(std::filesystem::exists(d / "absent"));
}

}  // namespace
