// person.md and the older person.json / patient.json forms; folder names.

#include <gtest/gtest.h>

#include <filesystem>

#include "modules/person/folder_names.h"
#include "modules/person/person_files.h"
#include "support/temp_dir.h"

namespace mv::person {
namespace {

namespace fs = std::filesystem;

// Checks how a person's folder name is built and split, and how the record in that folder is
// written, loaded and converted from its older JSON forms. The tests that touch disk use a
// temporary vault of their own: they plant files, call the functions, then look at the result and
// at what is left in the folder. A load can end in an error, in a success that holds nothing, or
// in a record, so assertions often test both layers before using the record.
TEST(PersonFolderNames, FormAndSplit) {
  EXPECT_EQ(person_folder_name("  Sam Example ", ""), "Sam Example");
  EXPECT_EQ(person_folder_name("Sam", "   "), "Sam");
  EXPECT_EQ(person_folder_name(" Sam ", "1980-01-02 "), "Sam (1980-01-02)");
  EXPECT_EQ(person_folder_name("Sam (x)", "1980"), "Sam (x) (1980)");

  // The time loses its colon and anything after the minutes: 14:30:59 gives 1430, and 9:05 gives
  // 905 because no zero is added. Without a time no space is left behind the date, but an empty
  // input still gives the prefix with its space.
  const std::pair<const char*, const char*> appointments[] = {
      {"2024-05-03T14:30", "Private 2024-05-03 1430"},
      {"2024-05-03 14:30", "Private 2024-05-03 1430"},
      {"2024-05-03T14:30:59", "Private 2024-05-03 1430"},
      {"2024-05-03T9:05", "Private 2024-05-03 905"},
      {"2024-05-03", "Private 2024-05-03"},
      {"2024-05-03T", "Private 2024-05-03"},
      {"", "Private "},
  };
  for (const auto& [in, out] : appointments) EXPECT_EQ(private_consultation_folder_name(in), out) << in;

  struct Split {
    const char* folder;
    const char* name;
    const char* part;
  };
  // Only a bracketed part that ends the string is split off, counted from the last opening
  // bracket: "A (x) (1980)" gives "A (x)" and "1980". A space after the closing bracket, or no
  // closing bracket, leaves the whole text as the name.
  const Split splits[] = {
      {"Sam Example (1980-01-02)", "Sam Example", "1980-01-02"},
      {"A (x) (1980)", "A (x)", "1980"},
      {"Sam (1980) ", "Sam (1980) ", ""},
      {"Sam", "Sam", ""},
      {"Sam (1980", "Sam (1980", ""},
      {"(1980)", "", "1980"},
      {"Sam ()", "Sam", ""},
  };
  for (const auto& s : splits) {
    auto [name, part] = split_person_folder_name(s.folder);
    EXPECT_EQ(name, s.name) << s.folder;
    EXPECT_EQ(part, s.part) << s.folder;
  }
}

TEST(PersonFiles, NotesAreTheBody) {
  test::TempDir vault;
  PersonMetadata p;
  p.name = "Sam";
  p.date_of_birth = "1980";
  p.notes = "line";
  ASSERT_TRUE(write_person_file(vault.path(), "Sam (1980)", p));
  std::string text = test::read_file(vault / "Sam (1980)/person.md");
  EXPECT_TRUE(text.ends_with("---\n\nline\n")) << text;
  EXPECT_EQ(text.find("notes:"), std::string::npos);
  auto back = load_person(vault.path(), "Sam (1980)");
  ASSERT_TRUE(back && *back);
  EXPECT_EQ((*back)->notes, "line");

  // Without notes the file must end at the blank line after the front matter, with nothing left of
  // the body written before.
  p.notes.reset();
  ASSERT_TRUE(write_person_file(vault.path(), "Sam (1980)", p));
  EXPECT_TRUE(test::read_file(vault / "Sam (1980)/person.md").ends_with("\n---\n\n"));

  struct Body {
    const char* body;
    std::optional<std::string> notes;
  };
  // Line feeds at the end are dropped, both of them in "one\n\n", but a carriage return stays.
  const Body bodies[] = {{"one\n\n", "one"}, {"crlf\r\n", "crlf\r"}, {"", std::nullopt}};
  for (const auto& b : bodies) {
    // The front matter carries a notes key in each round, yet the body decides: an empty body
    // gives no notes, not "front".
    vault.write("B/person.md", std::string("---\nname: B\ndate_of_birth: d\nnotes: front\n---\n\n") + b.body);
    auto r = load_person(vault.path(), "B");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ((*r)->notes, b.notes) << b.body;
  }
}

TEST(PersonFiles, LegacyJsonIsConvertedOnLoad) {
  test::TempDir vault;
  // An empty job_title is filled from profession. Of the linked organizations A, A and B, B is
  // already a company and A counts once, so a single link is appended.
  vault.write("P/patient.json", R"({"name":"P","date_of_birth":"d","profession":"nurse","job_title":"","notes":"n\n",)"
                                R"("linked_organizations":["A","A","B"],"companies":[{"name":"B"}],"name":"P2"})");
  auto r = load_person(vault.path(), "P");
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_TRUE(*r);
  const PersonMetadata& p = **r;
  EXPECT_EQ(p.name, "P2");  // the last of a repeated key
  EXPECT_EQ(p.job_title, "nurse");
  EXPECT_EQ(p.notes, "n\n");
  ASSERT_EQ(p.companies.size(), 2u);
  EXPECT_EQ(p.companies[1].name, "A");
  EXPECT_EQ(p.companies[1].relationship, "professional");
  EXPECT_TRUE(p.linked_organizations.empty());
  EXPECT_FALSE(fs::exists(vault / "P/patient.json"));
  EXPECT_FALSE(fs::exists(vault / "P/person.json"));
  std::string md = test::read_file(vault / "P/person.md");
  EXPECT_EQ(md.find("\nprofession:"), std::string::npos);
  EXPECT_EQ(md.find("linked_organizations"), std::string::npos);
  // The next load reads person.md, notes without their line feed.
  EXPECT_EQ((*load_person(vault.path(), "P"))->notes, "n");

  struct Job {
    const char* json;
    std::optional<std::string> job;
  };
  // A filled job_title wins over profession, a null one is taken from it, and an empty profession
  // gives no title. A number as profession does not fail the load.
  const Job jobs[] = {
      {R"({"name":"x","date_of_birth":"d","profession":"nurse","job_title":"doctor"})", "doctor"},
      {R"({"name":"x","date_of_birth":"d","profession":"nurse","job_title":null})", "nurse"},
      {R"({"name":"x","date_of_birth":"d","profession":""})", std::nullopt},
      {R"({"name":"x","date_of_birth":"d","profession":5,"job_title":"j"})", "j"},
  };
  for (const auto& j : jobs) {
    vault.write("J/person.json", j.json);
    // The round before leaves a person.md, which would win over the new JSON, so it has to go
    // before the load.
    fs::remove(vault / "J/person.md");
    auto loaded = load_person(vault.path(), "J");
    ASSERT_TRUE(loaded && *loaded) << j.json;
    EXPECT_EQ((*loaded)->job_title, j.job) << j.json;
    EXPECT_TRUE((*loaded)->extra_fields.empty());
  }
}

TEST(PersonFiles, LoadOutcomes) {
  test::TempDir vault;
  // A missing folder and a folder without a record are both a success that holds nothing, so the
  // outer result can be dereferenced here.
  EXPECT_FALSE(*load_person(vault.path(), "missing"));
  fs::create_directories(vault / "empty");
  EXPECT_FALSE(*load_person(vault.path(), "empty"));
  EXPECT_TRUE(fs::is_empty(vault / "empty"));

  vault.write("bad/person.md", "---\nname: [\n---\n");
  // A valid person.json beside the broken person.md shows that there is no falling back to it: the
  // YAML error is what comes out.
  vault.write("bad/person.json", R"({"name":"ok","date_of_birth":"d"})");
  auto bad = load_person(vault.path(), "bad");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), core::ErrorKind::FrontmatterInvalidYaml);

  vault.write("arr/person.json", "[1]");
  auto arr = load_person(vault.path(), "arr");
  ASSERT_FALSE(arr);
  EXPECT_EQ(arr.error().kind(), core::ErrorKind::ParseError);
  EXPECT_EQ(arr.error().text(), "invalid type: sequence, expected struct PersonMetadata");
  // A refused conversion must leave the old file, as it is the only copy of the data.
  EXPECT_TRUE(fs::exists(vault / "arr/person.json"));

  // The byte \xff cannot occur in UTF-8, and this is reported as a read error, not as invalid
  // YAML.
  vault.write("utf/person.md", "---\nname: \xff\n---\n");
  EXPECT_EQ(load_person(vault.path(), "utf").error().kind(), core::ErrorKind::FileReadError);

  // A person.md beside a person.json wins; the next write removes the leftover.
  vault.write("both/person.md", "---\nname: md\ndate_of_birth: d\n---\n\n");
  vault.write("both/person.json", R"({"name":"json","date_of_birth":"d"})");
  auto both = load_person(vault.path(), "both");
  EXPECT_EQ((*both)->name, "md");
  EXPECT_TRUE(fs::exists(vault / "both/person.json"));
  ASSERT_TRUE(write_person_file(vault.path(), "both", **both));
  EXPECT_FALSE(fs::exists(vault / "both/person.json"));
}

TEST(PersonFiles, AlwaysCreatedSpecialtyFolders) {
  test::TempDir vault;
  fs::create_directories(vault / "P");
  ASSERT_TRUE(create_always_create_specialty_folders(vault.path(), "P"));
  EXPECT_TRUE(fs::is_directory(vault / "P/Occupational Medicine"));
  EXPECT_TRUE(fs::is_directory(vault / "P/Lab"));
  EXPECT_FALSE(fs::exists(vault / "P/Radiology"));

  // From inside Q, "../escape" would land in the vault root. No such folder may appear, yet the
  // call succeeds and the entry after it is still created.
  vault.write("_meta/specialties.json",
              R"({"specialties":[{"name":"../escape","hasEpisodes":true,"alwaysCreate":true,"isPrimary":true},)"
              R"({"name":"Mine","hasEpisodes":true,"alwaysCreate":true}]})");
  fs::create_directories(vault / "Q");
  ASSERT_TRUE(create_always_create_specialty_folders(vault.path(), "Q"));
  EXPECT_TRUE(fs::is_directory(vault / "Q/Mine"));
  EXPECT_FALSE(fs::exists(vault / "escape"));

  // A missing alwaysCreate is not read as false but makes the file a parse error, whereas
  // isPrimary may be absent, as in "Mine" above.
  vault.write("_meta/specialties.json", R"({"specialties":[{"name":"X","hasEpisodes":true}]})");
  auto bad = create_always_create_specialty_folders(vault.path(), "Q");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), core::ErrorKind::ParseError);
}

}  // namespace
}  // namespace mv::person
