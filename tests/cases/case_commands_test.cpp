/*
 * Runs create_case, get_cases and update_case on a temporary vault and checks both the JSON they
 * answer and the exact text of the files they leave. Cases come either from create_case or from
 * files the tests write by hand, which allows damaged, legacy and oddly named ones. Times come
 * from the clock, so the tests read them from the answer and build the expected file text from
 * that.
 */
#include <regex>

#include "case_fixture.h"

namespace mv::cases::test {
namespace {

class CaseCommands : public VaultCommands {
 protected:
  // The commands refuse a patient without a folder, so it must exist first. "_cases" is left out
  // on purpose, since the first test checks that create_case makes it.
  void SetUp() override { fs::create_directories(vault_ / "Anna"); }
  // A case file written by hand.
  void put_case(std::string_view id, std::string_view frontmatter, std::string_view body = "") {
    // The closing fence follows the front matter directly, so a non-empty frontmatter must end in
    // a line feed. An empty one gives two fences in a row.
    vault_.write("Anna/_cases/" + std::string(id) + ".md",
                 "---\n" + std::string(frontmatter) + "---\n\n" + std::string(body));
  }
};

TEST_F(CaseCommands, CreateWritesOneCaseFileAndReturnsTheRecord) {
  EXPECT_FALSE(fs::exists(vault_ / "Anna/_cases"));
  json c = ok("create_case", {{"patient", "Anna"}, {"label", "Ankle"}, {"notes", nullptr}});
  std::string id = c["id"];
  EXPECT_TRUE(std::regex_match(id, std::regex("case_[0-9a-f]{8}"))) << id;
  EXPECT_EQ(c["label"], "Ankle");
  // A new case carries one time in both fields; the file text below is built from it.
  EXPECT_EQ(c["createdAt"], c["updatedAt"]);
  EXPECT_FALSE(c.contains("notes"));
  std::string t = std::to_string(c["createdAt"].get<std::uint64_t>());
  EXPECT_EQ(read("Anna/_cases/" + id + ".md"),
            "---\nid: " + id + "\nlabel: Ankle\ncreatedAt: " + t + "\nupdatedAt: " + t + "\n---\n\n");
  // Exactly one entry means that no temporary file stays beside the case file.
  EXPECT_EQ(std::distance(fs::directory_iterator(vault_ / "Anna/_cases"), fs::directory_iterator()), 1);

  // Notes become the body; an empty label and empty notes are kept as given.
  json n = ok("create_case", {{"patient", "Anna"}, {"label", ""}, {"notes", "Involved specialties: A, B"}});
  EXPECT_EQ(n["notes"], "Involved specialties: A, B");
  EXPECT_TRUE(
      read("Anna/_cases/" + n["id"].get<std::string>() + ".md").ends_with("---\n\nInvolved specialties: A, B\n"));
  json e = ok("create_case", {{"patient", "Anna"}, {"label", "E"}, {"notes", ""}});
  // The answer repeats the empty notes as given, but the file then has an empty body, which the
  // listing reads back as no notes at all.
  EXPECT_EQ(e["notes"], "");
  for (const auto& listed : ok("get_cases", {{"patient", "Anna"}}))
    if (listed["id"] == e["id"]) {
      EXPECT_FALSE(listed.contains("notes"));
    }
}

TEST_F(CaseCommands, PersonAndNameChecks) {
  expect_err("create_case", {{"patient", "Bob"}, {"label", "x"}}, "FileNotFound", "Patient folder 'Bob' not found");
  // A refused create must not make the patient's folder as a side effect.
  EXPECT_FALSE(fs::exists(vault_ / "Bob"));
  expect_err("get_cases", {{"patient", "Bob"}}, "FileNotFound", "Patient folder 'Bob' not found");
  expect_err("create_case", {{"patient", ""}, {"label", "x"}}, "ValidationError", "Patient name cannot be empty");
  expect_err("get_cases", {{"patient", "a/.."}}, "ValidationError", "Patient name contains invalid path characters");
  // The case id is checked first, even before an invalid patient name.
  for (const char* bad : {"a/b", "a\\b", "x..y", "."})
    expect_err("update_case", {{"patient", ""}, {"caseId", bad}}, "ValidationError",
               "Case ID contains invalid path characters");
  expect_err("update_case", {{"patient", "Anna"}, {"caseId", ""}}, "ValidationError", "Case ID cannot be empty");
  expect_err("update_case", {{"patient", "Anna"}, {"caseId", "case_1"}, {"label", "x"}}, "FileNotFound",
             "Case 'case_1' not found for patient 'Anna'");
  // A required argument that is missing is refused before the body runs.
  EXPECT_FALSE(call("create_case", {{"patient", "Anna"}}).ok);
  // None of the refused calls above may leave a case behind, and a patient without cases lists as
  // an empty array, not as an error.
  EXPECT_EQ(ok("get_cases", {{"patient", "Anna"}}), json::array());
}

TEST_F(CaseCommands, ListingIsNewestFirstAndPassesOverBadFiles) {
  put_case("c1", "id: c1\nlabel: one\ncreatedAt: 100\nupdatedAt: 100\n");
  // The updatedAt values run against the expected order: c3 has the lowest one, 1, yet comes first
  // because its createdAt is 300. b2 and c2 tie at 200, and b2 comes first although c2 was updated
  // later.
  put_case("c3", "id: c3\nlabel: three\ncreatedAt: 300\nupdatedAt: 1\n");
  put_case("c2", "id: c2\nlabel: two\ncreatedAt: 200\nupdatedAt: 999\n");
  put_case("b2", "id: b2\nlabel: two too\ncreatedAt: 200\nupdatedAt: 5\n");
  const std::string damaged = "---\nid: [\n---\n";
  vault_.write("Anna/_cases/bad.md", damaged);
  // This one is valid YAML but lacks the label, so it is passed over like the damaged file. The
  // entries after it fail by name or kind: the ".md" ending must match in letter case and be the
  // last one, and a folder does not count.
  vault_.write("Anna/_cases/nolabel.md", "---\nid: nolabel\ncreatedAt: 1\nupdatedAt: 1\n---\n");
  vault_.write("Anna/_cases/upper.MD", "---\nid: upper\nlabel: u\ncreatedAt: 1\nupdatedAt: 1\n---\n");
  vault_.write("Anna/_cases/x.txt", "x");
  vault_.write("Anna/_cases/y.md.tmp", "x");
  fs::create_directories(vault_ / "Anna/_cases/sub.md");
  json list = ok("get_cases", {{"patient", "Anna"}});
  std::vector<std::string> ids;
  for (const auto& c : list) ids.push_back(c["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"c3", "b2", "c2", "c1"}));
  // Listing must not repair or rewrite a file it cannot read.
  EXPECT_EQ(read("Anna/_cases/bad.md"), damaged);
}

TEST_F(CaseCommands, LegacyFilesAreConvertedWhenTheirIdIsTheirName) {
  vault_.write("Anna/_cases/old.json",
               R"({"id":"old","label":"Old","createdAt":5,"updatedAt":6,"notes":"n1","zeta":[1,2]})");
  // Both forms of one id: the Markdown file wins and the legacy file stays.
  put_case("both", "id: both\nlabel: md\ncreatedAt: 7\nupdatedAt: 7\n");
  vault_.write("Anna/_cases/both.json", R"({"id":"both","label":"json","createdAt":7,"updatedAt":7})");
  // A legacy file naming another id is read as it stands and never written over that id.
  put_case("other", "id: other\nlabel: Keep me\ncreatedAt: 1\nupdatedAt: 1\n");
  vault_.write("Anna/_cases/stray.json", R"({"id":"other","label":"Stray","createdAt":2,"updatedAt":2})");
  json list = ok("get_cases", {{"patient", "Anna"}});
  // The four are "both" (7), "old" (5), "stray" (2) and "other" (1), newest first, so the indexes
  // below are fixed by createdAt.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]["label"], "md");
  EXPECT_EQ(list[1],
            json::parse(R"({"id":"old","label":"Old","createdAt":5,"updatedAt":6,"notes":"n1","zeta":[1,2]})"));
  EXPECT_FALSE(fs::exists(vault_ / "Anna/_cases/old.json"));
  // On conversion the notes move from a key to the body, and the unknown key "zeta" is kept after
  // the named fields, with its array written as a YAML block list.
  EXPECT_EQ(read("Anna/_cases/old.md"),
            "---\nid: old\nlabel: Old\ncreatedAt: 5\nupdatedAt: 6\nzeta:\n- 1\n- 2\n---\n\nn1\n");
  EXPECT_TRUE(fs::exists(vault_ / "Anna/_cases/both.json"));
  EXPECT_TRUE(fs::exists(vault_ / "Anna/_cases/stray.json"));
  EXPECT_FALSE(fs::exists(vault_ / "Anna/_cases/stray.md"));
  EXPECT_EQ(read("Anna/_cases/other.md"), "---\nid: other\nlabel: Keep me\ncreatedAt: 1\nupdatedAt: 1\n---\n\n");
}

TEST_F(CaseCommands, ReadingIsStrictAboutTheNamedFields) {
  struct Row {
    const char* frontmatter;
    const char* problem;  // part of the reader's message; "" when the record reads
  };
  // Each time field may be spelled in camel case or snake case, but both spellings in one file
  // count as a duplicate. The last row is empty front matter, which must fail even though it names
  // no problem text.
  const Row rows[] = {
      {"id: a\nlabel: A\ncreated_at: 1\nupdated_at: 2\n", ""},
      {"id: a\nlabel: A\ncreatedAt: 1\ncreated_at: 1\nupdatedAt: 2\n", "duplicate field `createdAt`"},
      {"id: a\ncreatedAt: 1\nupdatedAt: 2\n", "missing field `label`"},
      {"id: a\nlabel: A\nupdatedAt: 2\n", "missing field `createdAt`"},
      {"id: a\nlabel: A\ncreatedAt: 1\n", "missing field `updatedAt`"},
      {"id: a\nlabel: [x]\ncreatedAt: 1\nupdatedAt: 2\n", "invalid type"},
      {"id: a\nlabel: A\ncreatedAt: -1\nupdatedAt: 2\n", "invalid"},
      {"", ""},
  };
  for (const auto& row : rows) {
    // Each row overwrites the same file, so a rewrite by an earlier row cannot affect a later one.
    put_case("a", row.frontmatter);
    auto a = call("update_case", {{"patient", "Anna"}, {"caseId", "a"}});
    // An empty problem alone does not mean success: the empty front matter row has one too and
    // goes to the other branch. There the search for "" always succeeds, so only the error type is
    // tested.
    if (std::string_view(row.problem).empty() && *row.frontmatter) {
      EXPECT_TRUE(a.ok) << row.frontmatter << a.value.dump();
      // The snake case names come back in camel case. The text stops before the updatedAt value,
      // since even an update without changes sets a new one.
      EXPECT_TRUE(read("Anna/_cases/a.md").starts_with("---\nid: a\nlabel: A\ncreatedAt: 1\nupdatedAt: "));
    } else {
      ASSERT_FALSE(a.ok) << row.frontmatter;
      EXPECT_EQ(a.value["type"], "FrontmatterInvalidYaml") << a.value.dump();
      EXPECT_NE(a.value["message"].dump().find(row.problem), std::string::npos) << a.value.dump();
    }
  }
}

TEST_F(CaseCommands, UpdateAppliesLabelAndNotesAndKeepsOtherKeys) {
  // The "notes" key must lose to the body, and it is gone from the file after the update. The two
  // extra keys are given in reverse order to show that they are written sorted.
  put_case("c", "id: c\nlabel: Old\ncreatedAt: 10\nupdatedAt: 10\nnotes: ignored\nb_key: [1, 2]\na_key: x\n",
           "first\n");
  json c = ok("update_case", {{"patient", "Anna"}, {"caseId", "c"}, {"label", "New"}});
  EXPECT_EQ(c["label"], "New");
  EXPECT_EQ(c["notes"], "first");
  EXPECT_EQ(c["createdAt"], 10);
  // The file starts at 10, so a larger value proves that the update set the time.
  EXPECT_GT(c["updatedAt"].get<std::uint64_t>(), 10u);
  EXPECT_EQ(c["a_key"], "x");
  std::string t = std::to_string(c["updatedAt"].get<std::uint64_t>());
  EXPECT_EQ(read("Anna/_cases/c.md"),
            "---\nid: c\nlabel: New\ncreatedAt: 10\nupdatedAt: " + t + "\na_key: x\nb_key:\n- 1\n- 2\n---\n\nfirst\n");

  // Notes ending in line feeds come back with them, a later listing without them.
  c = ok("update_case", {{"patient", "Anna"}, {"caseId", "c"}, {"notes", "  two\n\n"}});
  // The answer repeats the notes as sent, while the listing reads them from the file and drops the
  // line feeds at the end. The leading spaces survive both ways.
  EXPECT_EQ(c["notes"], "  two\n\n");
  EXPECT_EQ(c["label"], "New");
  EXPECT_EQ(ok("get_cases", {{"patient", "Anna"}})[0]["notes"], "  two");
  // Blank notes clear them.
  c = ok("update_case", {{"patient", "Anna"}, {"caseId", "c"}, {"notes", " \t "}});
  // Clearing drops the "notes" field from the answer and leaves an empty body; the label and the
  // other keys stay.
  EXPECT_FALSE(c.contains("notes"));
  EXPECT_TRUE(read("Anna/_cases/c.md").ends_with("b_key:\n- 1\n- 2\n---\n\n"));
}

TEST_F(CaseCommands, AFileNamingAnotherIdIsWrittenBackUnderItsOwnName) {
  put_case("y", "id: y\nlabel: Y\ncreatedAt: 1\nupdatedAt: 1\n");
  // The file x.md claims the id "y", which y.md also holds. Writing to the path built from the id
  // inside would destroy the other case, so the update must go by the requested name.
  put_case("x", "id: y\nlabel: X\ncreatedAt: 2\nupdatedAt: 2\n");
  json c = ok("update_case", {{"patient", "Anna"}, {"caseId", "x"}, {"label", "X2"}});
  EXPECT_EQ(c["label"], "X2");
  EXPECT_EQ(read("Anna/_cases/y.md"), "---\nid: y\nlabel: Y\ncreatedAt: 1\nupdatedAt: 1\n---\n\n");
  // The id line stays "y": the update does not correct it to match the file name.
  EXPECT_TRUE(read("Anna/_cases/x.md").starts_with("---\nid: y\nlabel: X2\n"));
}

}  // namespace
}  // namespace mv::cases::test
