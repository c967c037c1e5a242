// The specialties list and specialty folder commands through the command table.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/command_call.h"
#include "support/temp_dir.h"

namespace mv::specialties {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::call;

// The isPrimary key is left out when false instead of being written as false, which matches the
// form the listing command returns.
json entry(const std::string& name, bool episodes, bool primary) {
  json e = {{"name", name}, {"icon", "Heart"}, {"hasEpisodes", episodes}, {"alwaysCreate", false}};
  if (primary) e["isPrimary"] = true;
  return e;
}

TEST(SpecialtyCommands, GetListWithoutFileGivesBuiltinsAndWritesNothing) {
  test::TempDir vault;
  auto r = call("get_specialties_list", {{"vaultPath", vault.path().string()}});
  ASSERT_TRUE(r.ok) << r.value;
  ASSERT_EQ(r.value.size(), 20u);
  EXPECT_EQ(r.value[0]["name"], "Occupational Medicine");
  EXPECT_EQ(r.value[0]["isPrimary"], true);
  // Entries that are not primary lack the key altogether, so readers must treat an absent key as
  // false.
  EXPECT_FALSE(r.value[1].contains("isPrimary"));
  // The built-in list exists only in the answer. Reading must not create the _meta folder, or
  // merely looking at a vault would change it.
  EXPECT_FALSE(fs::exists(vault / "_meta"));
}

TEST(SpecialtyCommands, GetListMarksPrimaryWithoutChangingTheFile) {
  test::TempDir vault;
  // No entry is marked as primary in the file. Radiology comes first and has episodes, yet the
  // mark goes to Occupational Medicine, so neither position nor hasEpisodes decides it.
  const std::string file = R"({"top":1,"specialties":[{"name":"Radiology","hasEpisodes":true,"alwaysCreate":false},)"
                           R"({"name":"Occupational Medicine","hasEpisodes":false,"alwaysCreate":true}]})";
  vault.write("_meta/specialties.json", file);
  auto r = call("get_specialties_list", {{"vaultPath", vault.path().string()}});
  ASSERT_TRUE(r.ok) << r.value;
  ASSERT_EQ(r.value.size(), 2u);
  EXPECT_FALSE(r.value[0].contains("isPrimary"));
  EXPECT_EQ(r.value[1]["isPrimary"], true);
  // The mark is added to the answer alone; the file must stay the same byte for byte, including
  // the extra key "top".
  EXPECT_EQ(test::read_file(vault / "_meta/specialties.json"), file);

  vault.write("_meta/specialties.json", "{broken");
  r = call("get_specialties_list", {{"vaultPath", vault.path().string()}});
  // Reading a broken file is an error and does not fall back to the built-in list, which would
  // hide the user's damaged data. Saving behaves differently and replaces such a file.
  EXPECT_EQ(r.type(), "ParseError");
}

TEST(SpecialtyCommands, SaveCheckComesFirstAndAllowsExactlyOnePrimaryWithEpisodes) {
  struct Case {
    json specialties;
    bool ok;
  };
  // The rule needs exactly one primary entry, and that entry must have episodes. An empty list has
  // none, a single A without episodes fails the second half, and A and B both marked fail the
  // first. In the last case B may lack episodes because it is not primary.
  const Case cases[] = {
      {json::array(), false},
      {json::array({entry("A", false, true)}), false},
      {json::array({entry("A", true, true), entry("B", true, true)}), false},
      // A second primary without episodes would become the default for readers that take the
      // first primary entry: refused.
      {json::array({entry("B", false, true), entry("A", true, true)}), false},
      {json::array({entry("A", true, false), entry("B", true, false)}), false},
      {json::array({entry("A", true, true), entry("B", false, false)}), true},
  };
  for (const auto& c : cases) {
    test::TempDir vault;
    auto r = call("save_specialties_list", {{"specialties", c.specialties}, {"vaultPath", vault.path().string()}});
    EXPECT_EQ(r.ok, c.ok) << c.specialties << r.value;
    if (!c.ok) {
      EXPECT_EQ(r.type(), "ValidationError");
      EXPECT_EQ(r.message(), "Exactly one domain must be marked as primary and have episodes enabled");
    }
  }
  // The check runs before the vault path is looked at.
  auto r = call("save_specialties_list", {{"specialties", json::array()}, {"vaultPath", "../x"}});
  EXPECT_EQ(r.message(), "Exactly one domain must be marked as primary and have episodes enabled");
}

TEST(SpecialtyCommands, SaveWritesPrettyFileAndCarriesTopLevelKeys) {
  test::TempDir vault;
  // The vault folder does not exist yet, so the save has to create it together with _meta.
  const std::string vp = (vault / "new vault").string();
  json list = json::array({entry("Occupational Medicine", true, true)});
  // The key starts like has_episodes, which is read as another spelling of hasEpisodes, but it is
  // an unknown key of its own. It has to be carried through unchanged and not be mistaken for that
  // field.
  list[0]["has_episodes_note"] = "kept";
  auto r = call("save_specialties_list", {{"specialties", list}, {"vaultPath", vp}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_TRUE(r.value.is_null());
  std::string text = test::read_file(fs::path(vp) / "_meta/specialties.json");
  // The whole text is compared, which fixes the two-space indent, the missing final newline and
  // the key order. nlohmann::json sorts object keys by default and would put alwaysCreate first,
  // so the writer has to set the order name, icon, hasEpisodes, alwaysCreate, isPrimary itself,
  // with unknown keys after them.
  EXPECT_EQ(text,
            "{\n  \"specialties\": [\n    {\n      \"name\": \"Occupational Medicine\",\n      \"icon\": \"Heart\",\n"
            "      \"hasEpisodes\": true,\n      \"alwaysCreate\": false,\n      \"isPrimary\": true,\n"
            "      \"has_episodes_note\": \"kept\"\n    }\n  ]\n}");

  // Top-level keys of a readable old file survive; the listing leaves them out.
  vault.write("new vault/_meta/specialties.json", R"({"version":2,"specialties":[]})");
  ASSERT_TRUE(call("save_specialties_list", {{"specialties", list}, {"vaultPath", vp}}).ok);
  EXPECT_NE(test::read_file(fs::path(vp) / "_meta/specialties.json").find("\"version\": 2"), std::string::npos);
  auto got = call("get_specialties_list", {{"vaultPath", vp}});
  ASSERT_TRUE(got.ok);
  // The file holds an object with version and specialties, but the page receives only the inner
  // array.
  EXPECT_TRUE(got.value.is_array());

  // A broken old file is replaced without its keys.
  vault.write("new vault/_meta/specialties.json", R"({"version":2,)");
  // The old text ends in the middle of the object, so no keys can be taken from it. The save goes
  // ahead all the same, otherwise a damaged file would block any repair through the page.
  ASSERT_TRUE(call("save_specialties_list", {{"specialties", list}, {"vaultPath", vp}}).ok);
  EXPECT_EQ(test::read_file(fs::path(vp) / "_meta/specialties.json").find("version"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(vp) / "_meta/specialties.json.tmp"));
}

TEST(SpecialtyCommands, SaveRefusesEntriesTheReaderRefusesAndBadNames) {
  test::TempDir vault;
  const std::string vp = vault.path().string();
  json dup = json::array({entry("A", true, true)});
  // Both spellings of one field in the same entry count as a duplicate, even though their values
  // agree, and the message names the field as hasEpisodes.
  dup[0]["has_episodes"] = true;
  auto r = call("save_specialties_list", {{"specialties", dup}, {"vaultPath", vp}});
  EXPECT_FALSE(r.ok);
  // An argument refusal is a plain string without an error type, so type() would give an empty
  // string here and the message is what can be compared.
  EXPECT_EQ(r.message(),
            "invalid args `specialties` for command `save_specialties_list`: duplicate field `hasEpisodes`");

  // The entry has no icon either, but the refusal names alwaysCreate, so icon is optional. It is
  // not marked as primary, which would be refused too; the message shows that the fields are
  // checked before the primary rule.
  json missing = json::array({{{"name", "A"}, {"hasEpisodes", true}}});
  r = call("save_specialties_list", {{"specialties", missing}, {"vaultPath", vp}});
  EXPECT_EQ(r.message(),
            "invalid args `specialties` for command `save_specialties_list`: missing field `alwaysCreate`");

  // Names become folder names: one that is not a single path segment is refused.
  for (const char* bad : {"../x", "a/b", "", "."}) {
    // Entry A satisfies the primary rule by itself, so the bad name of the second entry is left as
    // the reason for the refusal.
    r = call("save_specialties_list",
             {{"specialties", json::array({entry("A", true, true), entry(bad, true, false)})}, {"vaultPath", vp}});
    EXPECT_EQ(r.type(), "ValidationError") << bad;
  }
  // The refusals above must come before any write, so no list file may exist, not even one holding
  // just the good entries.
  EXPECT_FALSE(fs::exists(vault / "_meta/specialties.json"));
}

TEST(SpecialtyCommands, CreateSpecialtyFolder) {
  test::TempDir vault;
  const std::string vp = vault.path().string();
  // The person folder has to be there beforehand: the command makes the specialty folder inside it
  // but refuses when the person is missing.
  fs::create_directories(vault / "Jan (1980-01-01)");
  auto args = [&](const std::string& patient, const std::string& specialty) {
    return json{{"patient", patient}, {"specialtyName", specialty}, {"vaultPath", vp}};
  };
  auto r = call("create_specialty_folder", args("Jan (1980-01-01)", "Lab"));
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_TRUE(r.value.is_null());
  EXPECT_TRUE(fs::is_directory(vault / "Jan (1980-01-01)/Lab"));
  vault.write("Jan (1980-01-01)/Lab/x.pdf", "x");
  // An existing specialty folder counts as success and keeps its files, so the call can be
  // repeated without harm.
  EXPECT_TRUE(call("create_specialty_folder", args("Jan (1980-01-01)", "Lab")).ok);
  EXPECT_TRUE(fs::exists(vault / "Jan (1980-01-01)/Lab/x.pdf"));

  struct Case {
    std::string patient, specialty, type, message;
  };
  // This vault has no list file, so names are compared with the built-in list. The comparison is
  // case-sensitive: "Lab" passes and "lab" does not. For Piet the specialty is valid and only the
  // folder is missing, which gives a different error type.
  const Case cases[] = {
      {"Jan (1980-01-01)", "lab", "ValidationError", "'lab' is not a valid specialty"},
      {"Piet (1970-01-01)", "Lab", "FileNotFound", "Patient folder 'Piet (1970-01-01)' not found"},
      {"..", "Lab", "ValidationError", "Patient name contains invalid path characters"},
      {"", "Lab", "ValidationError", "Patient name cannot be empty"},
      {"Jan (1980-01-01)", "a/b", "ValidationError", "Specialty name contains invalid path characters"},
  };
  for (const auto& c : cases) {
    auto e = call("create_specialty_folder", args(c.patient, c.specialty));
    EXPECT_EQ(e.type(), c.type) << c.patient << "/" << c.specialty;
    EXPECT_EQ(e.message(), c.message);
  }
  EXPECT_FALSE(fs::exists(vault / "Piet (1970-01-01)"));
  EXPECT_FALSE(fs::exists(vault / "Jan (1980-01-01)/lab"));
}

// A hand-edited list whose primary entry is named "../x" must never lead a command outside
// the person folder.
TEST(SpecialtyCommands, PrimaryNamedDotDotNeverLeavesThePersonFolder) {
  test::TempDir root;
  const fs::path vault = root / "vault";
  const std::string vp = vault.string();
  // The bad entry is marked alwaysCreate so that creating a person also has to deal with it.
  // Joined to a person folder, "../x" would resolve to x directly inside the vault, next to the
  // persons.
  const std::string list = R"({"specialties":[{"name":"../x","hasEpisodes":true,"alwaysCreate":true,"isPrimary":true},)"
                           R"({"name":"Lab","hasEpisodes":true,"alwaysCreate":true}]})";
  root.write("vault/_meta/specialties.json", list);
  fs::create_directories(vault / "Jan (1980-01-01)");

  auto got = call("get_specialties_list", {{"vaultPath", vp}});
  ASSERT_TRUE(got.ok);
  // Reading passes the name on as it stands, so the commands that build paths from it have to
  // refuse it themselves.
  EXPECT_EQ(got.value[0]["name"], "../x");
  // The name is on this vault's list, so looking it up there would accept it. The refusal has to
  // come from the check that a name is a single path segment.
  EXPECT_EQ(
      call("create_specialty_folder", {{"patient", "Jan (1980-01-01)"}, {"specialtyName", "../x"}, {"vaultPath", vp}})
          .type(),
      "ValidationError");
  // Saving the list back as it is: refused for the name.
  EXPECT_EQ(call("save_specialties_list", {{"specialties", got.value}, {"vaultPath", vp}}).type(), "ValidationError");
  // Consultations take the specialty as a path part too and create the whole chain of folders, so
  // they need the same refusal.
  EXPECT_EQ(call("create_consultation", {{"patient", "Jan (1980-01-01)"},
                                         {"specialty", "../x"},
                                         {"episode", "E"},
                                         {"consultationDate", "2025-03-07"},
                                         {"vaultPath", vp}})
                .type(),
            "ValidationError");

  // A new person gets the always-created folders whose names are single segments only.
  auto created = call("create_patient", {{"name", "Piet"}, {"dateOfBirth", "1970-01-01"}, {"vaultPath", vp}});
  ASSERT_TRUE(created.ok) << created.value;
  EXPECT_TRUE(fs::is_directory(vault / "Piet (1970-01-01)/Lab"));
  std::vector<std::string> inside;
  for (const auto& e : fs::directory_iterator(vault / "Piet (1970-01-01)"))
    inside.push_back(e.path().filename().string());
  std::sort(inside.begin(), inside.end());
  // The bad entry is skipped without failing the call: the person still gets person.md and the Lab
  // folder.
  EXPECT_EQ(inside, (std::vector<std::string>{"Lab", "person.md"}));
  // The new person is removed so that the vault listing below can be compared with exactly what
  // the test set up.
  fs::remove_all(vault / "Piet (1970-01-01)");

  // Nothing appeared beside the vault or beside the person folder.
  std::vector<std::string> outside, beside;
  for (const auto& e : fs::directory_iterator(root.path())) outside.push_back(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(vault)) beside.push_back(e.path().filename().string());
  std::sort(beside.begin(), beside.end());
  // A single entry is expected here, so this list needs no sorting, unlike the one for the vault.
  EXPECT_EQ(outside, std::vector<std::string>{"vault"});
  EXPECT_EQ(beside, (std::vector<std::string>{"Jan (1980-01-01)", "_meta"}));
  // The refused save must also have left the hand-edited file as it was, byte for byte.
  EXPECT_EQ(test::read_file(vault / "_meta/specialties.json"), list);
}

}  // namespace
}  // namespace mv::specialties
