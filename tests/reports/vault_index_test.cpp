/*
 * Checks the JSON index built from a vault's folders, where person folders hold specialties, which
 * in turn hold episodes. Each test lays out small files in its own temporary folder, runs a
 * builder on it and compares the parsed result, so key order in objects does not matter but the
 * order of arrays does. The whole index is tested first, from person records through cases to
 * episode contents. The last test then uses that whole index as the yardstick for the two smaller
 * builders, so it relies on what the earlier tests establish.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "modules/reports/vault_index.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::reports::build_person_index;
using mv::reports::build_vault_index;
using mv::reports::build_vault_persons;
using nlohmann::json;

// A root that does not exist counts as a vault without persons, while a root that exists but is no
// folder gives a failed result.
TEST(VaultIndex, MissingRootIsEmptyAndFileRootIsAnError) {
  mv::test::TempDir t;
  auto r = build_vault_index(t / "nope");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, json::object());
  auto f = t.write("file", "x");
  EXPECT_FALSE(build_vault_index(f));
}

TEST(VaultIndex, PersonsRecordsAndSearchText) {
  mv::test::TempDir t;
  t.write("_meta/settings.json", "{}");
  t.write("_trash/x/y", "");
  t.write("top.txt", "x");
  // A leading dot does not hide a person folder, though a leading underscore does. With the loose
  // top.txt left out too, seven of the entries made here remain.
  fs::create_directories(t / ".hidden");
  fs::create_directories(t / "Empty");
  t.write("A/person.md",
          "---\nname: A B\nage: 42\ncan_supervise: true\ncompanies:\n- active: true\n  name: X\n---\n\nnotes\n");
  // The markdown record wins even when its front matter cannot be parsed: company Y from the JSON
  // beside it must not appear, and the person is still listed with empty fields.
  t.write("Broken/person.md", "---\nname: [oops\n---\n");
  t.write("Broken/person.json", "{\"name\": \"J\", \"companies\": [{\"name\": \"Y\"}]}");
  t.write("Json/person.json", "{\"name\": \"P\", \"is_private\": true, \"notes\": \"n\", \"weight\": 36.0}");
  t.write("Json/patient.json", "{\"name\": \"Q\"}");
  // Only a real boolean sets is_private, so the string "true" leaves the key out, whereas an empty
  // appointment is kept. Inactive companies are listed too; items without a name are dropped.
  t.write("Patient/patient.json",
          "{\"name\": \"Q\", \"is_private\": \"true\", \"appointment_datetime\": \"\", "
          "\"companies\": [{\"name\": \"C1\"}, {\"name\": \"C2\", \"active\": false}, {\"x\": 1}, 5]}");
  t.write("NotArray/person.json", "{\"companies\": {\"name\": \"Z\"}}");
  auto r = build_vault_index(t.path());
  ASSERT_TRUE(r) << r.error().text();
  // On a const json, operator[] cannot insert a missing key and requires that it exists, so
  // absence is tested with contains.
  const json& idx = *r;
  EXPECT_EQ(idx.size(), 7u) << idx.dump();
  EXPECT_FALSE(idx.contains("_meta"));
  EXPECT_FALSE(idx.contains("top.txt"));
  EXPECT_TRUE(idx.contains(".hidden"));
  EXPECT_EQ(idx["Empty"], json::parse(R"({"cases":[],"companies":[],"searchText":"","specialties":{}})"));
  // The search text takes the values in key order, nested ones included, each followed by a space:
  // age 42, company X, name "A B". Booleans and the markdown body add nothing.
  EXPECT_EQ(idx["A"]["searchText"], "42 X A B ");
  EXPECT_EQ(idx["A"]["companies"], json::parse(R"(["X"])"));
  EXPECT_EQ(idx["Broken"]["companies"], json::array());
  EXPECT_EQ(idx["Broken"]["searchText"], "");
  EXPECT_EQ(idx["Json"]["searchText"], "P n 36.0 ");
  EXPECT_EQ(idx["Json"]["is_private"], true);
  EXPECT_FALSE(idx["Patient"].contains("is_private"));
  EXPECT_EQ(idx["Patient"]["appointment_datetime"], "");
  EXPECT_EQ(idx["Patient"]["companies"], json::parse(R"(["C1","C2"])"));
  EXPECT_EQ(idx["NotArray"]["companies"], json::array());
}

// Unlike a person record, a case whose markdown is broken falls back to its JSON, as case_c does.
// The extension must be lowercase, and a body that is not blank replaces the notes of the front
// matter, trimmed.
TEST(VaultIndex, CasesMarkdownFirstThenJson) {
  mv::test::TempDir t;
  t.write("P/_cases/case_a.md", "---\nid: case_a\nlabel: A\ncreatedAt: 1\n---\n\n\n\n");
  t.write("P/_cases/case_a.json", "{\"id\": \"ignored\"}");
  t.write("P/_cases/case_b.json", "{\"label\": \"B\", \"id\": \"case_b\"}");
  t.write("P/_cases/case_c.md", "---\nid: [broken\n---\n");
  t.write("P/_cases/case_c.json", "{\"id\": \"case_c\"}");
  t.write("P/_cases/case_d.MD", "---\nid: d\n---\n");
  t.write("P/_cases/case_e.md", "---\nid: case_e\nnotes: old\n---\n\n  the notes  \n\n");
  auto r = build_vault_index(t.path());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["P"]["cases"], json::parse(R"([
    {"createdAt": 1, "id": "case_a", "label": "A"},
    {"id": "case_e", "notes": "the notes"},
    {"id": "case_b", "label": "B"},
    {"id": "case_c"}])"));
  EXPECT_FALSE((*r)["P"]["specialties"].contains("_cases"));
}

TEST(VaultIndex, EpisodeEntries) {
  mv::test::TempDir t;
  const std::string s = "P/Occupational Medicine/";
  t.write(s + "Plain/Reports/a.md", "");
  t.write(s + "Plain/Reports/b.md", "");
  t.write(s + "Plain/Reports/.b.job.json", "");
  t.write(s + "Plain/Files/a.md", "");
  t.write(s + "Plain/reports/B.md", "");
  t.write(s + "Plain/episode.md", "");
  t.write(s + "Plain/episode_metadata.json", "");
  t.write(s + "Plain/_old.md", "");
  t.write(s + "Plain/.DS_Store", "");
  t.write(s + "Plain/notes.txt", "");
  t.write(s + "Rec/Recordings/r1.webm", "");
  t.write(s + "Rec/recordings/_tmp.webm", "");
  t.write(s + "Both/Reports/x.md", "");
  t.write(s + "Both/Recordings/r.webm", "");
  t.write(s + "Cons/Consultation_1/x.pdf", "");
  t.write(s + "Cons/Consultation_1/.hidden", "");
  // The bare prefix "Consultation_" is enough to make a consultation folder, but the lowercase
  // spelling is not.
  fs::create_directories(t / (s + "Cons/Consultation_"));
  fs::create_directories(t / (s + "Cons/consultation_1"));
  fs::create_directories(t / (s + "Empty"));
  t.write(s + "old.pdf", "");
  t.write(s + ".x", "");
  t.write(s + "B.md", "");
  t.write(s + "Legacy/Reports/kept-only-without-loose-files.md", "");
  t.write("P/Other/Legacy/Reports/k.md", "");
  fs::create_directories(t / "P/_archive");
  fs::create_directories(t / "P/Vacant");
  auto r = build_vault_index(t.path());
  ASSERT_TRUE(r);
  const json& sp = (*r)["P"]["specialties"];
  const json& eps = sp["Occupational Medicine"]["episodes"];
  EXPECT_EQ(sp["Occupational Medicine"]["type"], "episodes");
  // File names run in descending byte order, so lowercase comes before uppercase: n, b, a, B. The
  // a.md found in both Reports and Files is listed once.
  EXPECT_EQ(eps["Plain"], json::parse(R"(["notes.txt","b.md","a.md","B.md"])"));
  EXPECT_EQ(eps["Rec"], json::parse(R"({"recordings":["r1.webm"]})"));
  EXPECT_EQ(eps["Both"], json::parse(R"({"files":["x.md"],"recordings":["r.webm"]})"));
  EXPECT_EQ(eps["Cons"], json::parse(R"({"consultations":{"Consultation_":[],"Consultation_1":["x.pdf"]}})"));
  EXPECT_EQ(eps["Empty"], json::array());
  // Loose files of the specialty take the place of the Legacy folder's own contents, in ascending
  // order. Under Other there are no loose files, so its Legacy folder is listed like an ordinary
  // episode.
  EXPECT_EQ(eps["Legacy"], json::parse(R"(["B.md","old.pdf"])"));
  EXPECT_EQ(sp["Other"]["episodes"]["Legacy"], json::parse(R"(["k.md"])"));
  EXPECT_FALSE(sp.contains("_archive"));
  EXPECT_EQ(sp["Vacant"], json::parse(R"({"episodes":{},"type":"episodes"})"));
}

TEST(VaultIndex, NamesThatAreNotUtf8AreShownWithReplacement) {
  mv::test::TempDir t;
  t.write("P\xff/S/E/Reports/r\xfe.md", "");
  auto r = build_vault_index(t.path());
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->contains("P\xEF\xBF\xBD"));
  EXPECT_EQ((*r)["P\xEF\xBF\xBD"]["specialties"]["S"]["episodes"]["E"], json::parse("[\"r\xEF\xBF\xBD.md\"]"));
  // dump throws on invalid UTF-8 by default, so one raw byte left in a name would make the whole
  // index impossible to write out.
  EXPECT_NO_THROW((void)r->dump());
}

// The persons index is the whole index with every episode folder's value the number of its
// items (the loose files under "Legacy" kept); one person's index is that person's whole entry.
TEST(VaultIndex, PersonsWithoutEpisodeContentsAndOnePersonWhole) {
  mv::test::TempDir t;
  t.write("A/person.md", "---\nname: A B\ncompanies:\n- name: X\n---\n");
  t.write("A/_cases/case_a.md", "---\nid: case_a\nlabel: L\n---\n\nnotes\n");
  t.write("A/Occupational Medicine/E1/Reports/r.md", "");
  t.write("A/Occupational Medicine/E1/Recordings/a.webm", "");
  t.write("A/Occupational Medicine/E2/Consultation_1/x.pdf", "");
  fs::create_directories(t / "A/Occupational Medicine/Legacy");
  t.write("A/Occupational Medicine/loose.pdf", "");
  t.write("B/Cardio/E/notes.txt", "");
  fs::create_directories(t / "_meta");
  auto whole = build_vault_index(t.path());
  auto persons = build_vault_persons(t.path());
  ASSERT_TRUE(whole);
  ASSERT_TRUE(persons);
  // The expected counts come from the whole index: a plain array gives its length, an object the
  // sum of its three lists. E1 has one file and one recording, so 2; E2 counts its consultation
  // folder, not the files inside, so 1.
  json expected = *whole;
  for (auto& [name, entry] : expected.items())
    for (auto& [sp, node] : entry["specialties"].items())
      for (auto& [ep, value] : node["episodes"].items())
        if (ep != "Legacy")
          value = value.is_array() ? value.size()
                                   : value.value("consultations", json::object()).size() +
                                         value.value("files", json::array()).size() +
                                         value.value("recordings", json::array()).size();
  EXPECT_EQ(*persons, expected);
  EXPECT_EQ((*persons)["A"]["specialties"]["Occupational Medicine"]["episodes"]["Legacy"],
            json::parse(R"(["loose.pdf"])"));
  EXPECT_EQ((*persons)["A"]["cases"].size(), 1u);
  EXPECT_EQ((*persons)["A"]["specialties"]["Occupational Medicine"]["episodes"]["E1"], 2);

  for (const char* p : {"A", "B"}) {
    auto one = build_person_index(t.path(), p);
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, (*whole)[p]) << p;
  }
  // A person who is not there, or a folder that is no person, is a successful result holding null,
  // not an error.
  for (const char* p : {"Gone", "_meta"}) {
    auto none = build_person_index(t.path(), p);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->is_null()) << p;
  }
  auto missing_root = build_person_index(t / "nope", "A");
  ASSERT_TRUE(missing_root);
  EXPECT_TRUE(missing_root->is_null());
  EXPECT_EQ(*build_vault_persons(t / "nope"), json::object());
}
