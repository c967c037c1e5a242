// The organisation record and the register's files.

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "modules/companies/company_metadata.h"
#include "modules/companies/deadlines.h"
#include "modules/companies/register.h"
#include "support/temp_dir.h"

namespace mv::companies {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Turns JSON into a record for the tests. A refused input marks the test as failed, with the JSON
// and the error in the message, but still returns a default record so that the caller's remaining
// checks run.
CompanyMetadata company(const json& j) {
  auto c = company_from_json(j);
  EXPECT_TRUE(c.has_value()) << j << ": " << (c ? "" : c.error());
  return c ? *c : CompanyMetadata{};
}

TEST(CompanyRecord, JsonForms) {
  // With just a name given, the two types come out as their defaults, client and direct, and the
  // other fields are written as null, not left out.
  EXPECT_EQ(
      company_to_json(company({{"name", "Acme"}})).dump(),
      R"({"name":"Acme","organization_type":"client","referral_type":"direct","referral_agency_name":null,)"
      R"("notes":null,"departments":null,"deadline_hours":null,"care_types":null,"professionals":null,"contact":null,)"
      R"("average_wait_time_days":null,"accepts_bedrijfsarts_referral":null,"insurance_notes":null})");
  // The parts of this input fare differently: the department's unknown `id` is dropped and its
  // missing children become an empty list, the empty contact becomes an object of nulls, and the
  // unknown top-level keys `zeta` and `Alpha` are kept.
  CompanyMetadata c = company(json::parse(
      R"({"name":"Care","organization_type":"referral","departments":[{"name":"A","id":1}],"contact":{},)"
      R"("professionals":[{"id":"p1","name":"Dr","person_id":null,"title":null,"specializations":[]}],"zeta":1,"Alpha":"x"})"));
  // A plain nlohmann json sorts its object keys, which is why `children` stands before `name` in
  // the next check. The later checks dump the result of company_to_json directly to see its own
  // field order.
  json j = company_to_json(c);
  EXPECT_EQ(j["departments"].dump(), R"([{"children":[],"name":"A"}])");
  EXPECT_EQ(
      j["contact"].dump(),
      R"({"aanmelden_url":null,"address":null,"city":null,"contact_url":null,"email":null,"phone":null,"postal_code":null,"website":null})");
  // A null person_id is left out while a null title is written, and accepting_new_patients, absent
  // from the input, becomes true.
  EXPECT_EQ(company_to_json(c)["professionals"][0].dump(),
            R"({"id":"p1","name":"Dr","title":null,"big_registration":null,"specializations":[],"direct_email":null,)"
            R"("direct_phone":null,"accepting_new_patients":true,"notes":null})");
  std::string dumped = company_to_json(c).dump();
  EXPECT_LT(dumped.find("insurance_notes"), dumped.find("\"Alpha\""));
  EXPECT_LT(dumped.find("\"Alpha\""), dumped.find("\"zeta\""));

  // An empty message means that the refusal counts and its wording is not compared.
  struct Case {
    json input;
    std::string message;
  };
  // An explicit null is not the same as an absent key: a name alone is accepted above, but a null
  // organization_type, children or accepting_new_patients is refused. 4294967296 is 2^32, one more
  // than a u32 holds, and 48.0 is refused although it is whole, because JSON parsing keeps it as
  // floating point.
  const Case cases[] = {
      {json::object(), "missing field `name`"},
      {{{"name", "A"}, {"organization_type", "Client"}},
       "unknown variant `Client`, expected one of `client`, `arbodienst`, `referral`"},
      {{{"name", "A"}, {"organization_type", nullptr}}, ""},
      {{{"name", "A"}, {"deadline_hours", 4294967296}}, "invalid value: integer `4294967296`, expected u32"},
      {{{"name", "A"}, {"deadline_hours", 48.0}}, "invalid type: floating point `48.0`, expected u32"},
      {{{"name", "A"}, {"departments", {{{"children", json::array()}}}}}, "missing field `name`"},
      {{{"name", "A"}, {"departments", {{{"name", "x"}, {"children", nullptr}}}}}, ""},
      {{{"name", "A"}, {"professionals", {{{"name", "x"}}}}}, "missing field `id`"},
      {{{"name", "A"}, {"professionals", {{{"id", "x"}, {"name", "n"}, {"accepting_new_patients", nullptr}}}}}, ""},
      {{{"name", "A"}, {"contact", {{"phone", 612}}}}, "invalid type: integer `612`, expected a string"},
      {json::array({"A"}), "invalid type: sequence, expected struct CompanyMetadata"},
  };
  for (const auto& c2 : cases) {
    auto r = company_from_json(c2.input);
    ASSERT_FALSE(r) << c2.input;
    if (!c2.message.empty()) {
      EXPECT_EQ(r.error(), c2.message) << c2.input;
    }
  }
}

// A table of records survives save and load byte for byte.
TEST(CompanyRecord, RegisterRoundTripsByteForByte) {
  // Several texts here could be read by YAML as something else: "007" and the phone number as
  // numbers, "null" as null, the key "true" as a boolean. They have to come back as strings. The
  // first record adds two departments of the same name, a deadline of 0, which differs from no
  // deadline, and notes with a blank line.
  const char* records[] = {
      R"({"name":"Acme","departments":[{"name":"Ops","children":[{"name":"Floor 1","children":[{"name":"Night","children":[]}]}]},{"name":"Ops","children":[]}],"deadline_hours":0,"notes":"Line\n\nmore"})",
      R"({"name":"Care: 'Zorg'","organization_type":"referral","care_types":["GGZ","007"],"professionals":[{"id":"1","name":"","person_id":"abc","specializations":["a"],"accepting_new_patients":false,"notes":"n"}],"contact":{"phone":"0612345678","city":"","website":"https://x.nl/a#b"},"accepts_bedrijfsarts_referral":true,"average_wait_time_days":14})",
      R"({"name":"Arbo","organization_type":"arbodienst","referral_type":"other","referral_agency_name":"null","insurance_notes":"multi\nline","extra":{"b":[1,"two",null],"a":true},"num":1.5,"true":"yes"})",
  };
  test::TempDir vault;
  std::vector<CompanyMetadata> list;
  for (const char* r : records) list.push_back(company(json::parse(r)));
  ASSERT_TRUE(save_companies(vault.path(), list));
  std::map<std::string, std::string> first;
  for (const auto& e : fs::directory_iterator(register_folder(vault.path())))
    first[e.path().filename().string()] = test::read_file(e.path());
  // Any other entry in the folder, such as a leftover temporary file, would raise this count.
  EXPECT_EQ(first.size(), 3u);
  auto loaded = load_companies(vault.path());
  ASSERT_TRUE(loaded) << loaded.error().text();
  ASSERT_EQ(loaded->size(), 3u);
  EXPECT_EQ((*loaded)[0].name, "Acme");
  EXPECT_EQ((*loaded)[0].notes, "Line\n\nmore");
  // Saving what was loaded has to write the same bytes, so a value that changed its type or
  // quoting on the way shows up here.
  ASSERT_TRUE(save_companies(vault.path(), *loaded));
  for (const auto& [name, text] : first) EXPECT_EQ(test::read_file(register_folder(vault.path()) / name), text) << name;
  for (std::size_t i = 0; i < loaded->size(); ++i) {
    auto again = load_companies(vault.path());
    EXPECT_EQ(company_to_json((*again)[i]).dump(), company_to_json((*loaded)[i]).dump());
  }
  EXPECT_TRUE(first.contains("acme.md"));
}

TEST(CompanyRegister, FileNamesAndSweep) {
  std::vector<CompanyMetadata> list(3);
  list[0].name = "Acme";
  list[1].name = "ACME";
  list[2].name = "Acme";
  // Names that differ in case alone share one base name; later ones get -2 and -3 in list order.
  EXPECT_EQ(register_file_names(list), (std::vector<std::string>{"acme", "acme-2", "acme-3"}));
  list[0].name = "Acme 2";
  // The first record now claims acme-2 through its own name. ACME gets the free acme, and the last
  // Acme finds both acme and acme-2 taken and moves on to acme-3.
  EXPECT_EQ(register_file_names(list), (std::vector<std::string>{"acme-2", "acme", "acme-3"}));

  test::TempDir vault;
  // These three files hold no record, so the removal of stale files during a save has to leave
  // them alone.
  vault.write("_meta/companies/hand.md", "no front matter\n");
  vault.write("_meta/companies/other.MD", "x");
  vault.write("_meta/companies/keep.txt", "x");
  ASSERT_TRUE(save_companies(vault.path(), list));
  // The first save left acme-2.md, acme.md and acme-3.md. Keeping just "Acme 2" makes the other
  // two stale.
  std::vector<CompanyMetadata> fewer(list.begin(), list.begin() + 1);
  ASSERT_TRUE(save_companies(vault.path(), fewer));
  const fs::path folder = register_folder(vault.path());
  EXPECT_TRUE(fs::exists(folder / "acme-2.md"));
  EXPECT_FALSE(fs::exists(folder / "acme.md"));
  EXPECT_FALSE(fs::exists(folder / "acme-3.md"));
  EXPECT_TRUE(fs::exists(folder / "hand.md"));
  EXPECT_TRUE(fs::exists(folder / "other.MD"));
  EXPECT_TRUE(fs::exists(folder / "keep.txt"));

  // A file under a name the save must write that does not read as a record is kept as a copy.
  vault.write("_meta/companies/acme-2.md", "---\nname: [broken\n---\nhand-written notes\n");
  ASSERT_TRUE(save_companies(vault.path(), fewer));
  EXPECT_EQ(test::read_file(folder / "acme-2.md.bak"), "---\nname: [broken\n---\nhand-written notes\n");
  EXPECT_NE(test::read_file(folder / "acme-2.md").find("name: Acme 2"), std::string::npos);

  // An empty list is a valid save: it removes the last record's file but still not the hand-made
  // one.
  std::vector<CompanyMetadata> none;
  ASSERT_TRUE(save_companies(vault.path(), none));
  EXPECT_FALSE(fs::exists(folder / "acme-2.md"));
  EXPECT_TRUE(fs::exists(folder / "hand.md"));
}

TEST(CompanyRegister, NotesAndLoadingOrder) {
  test::TempDir vault;
  // Written first but listed last, so the order of writing does not decide the list. Its body is a
  // blank line, which gives no notes at all, not an empty text.
  vault.write("_meta/companies/b.md", "---\nname: beta\n---\n\n");
  vault.write("_meta/companies/a1.md", "---\nname: Alpha\nnotes: front\n---\n\n");
  // Empty front matter notes give way to the body, whose surrounding line ends are dropped:
  // "\nbody\n\n" is read as "body".
  vault.write("_meta/companies/a2.md", "---\nname: alpha\nnotes: ''\n---\n\nbody\n\n");
  // The unclosed list cannot be parsed. Loading skips this file and still succeeds with the other
  // three.
  vault.write("_meta/companies/bad.md", "---\nname: [\n---\n");
  auto list = load_companies(vault.path());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].name, "Alpha");
  EXPECT_EQ((*list)[0].notes, "front");
  EXPECT_EQ((*list)[1].name, "alpha");
  EXPECT_EQ((*list)[1].notes, "body");
  EXPECT_EQ((*list)[2].name, "beta");
  EXPECT_FALSE((*list)[2].notes.has_value());
}

// A register file with a long text as the front matter's notes, or as its body, is listed with
// that text and its other fields; a file that the parser refuses is still left out.
TEST(CompanyRegister, LargeNotesListedWhole) {
  test::TempDir vault;
  std::string block, text;
  // The `name: ` and the unclosed quote could mislead a search for keys or quotes; inside an
  // indented block both are plain text.
  const std::string line = "A long line of notes, name: not a key, 'open quote";
  // The limit is 8388608 bytes. Each pass adds 51 bytes to `text`, 50 characters and a line end,
  // so the loop stops after 164483 lines.
  while (text.size() < (std::size_t{8} << 20)) {
    block += "  " + line + "\n";
    text += line + "\n";
  }
  vault.write("_meta/companies/front.md", "---\nname: Front\nnotes: |-\n" + block + "deadline_hours: 24\n---\n\n");
  // Notes stand in both places here: the short body wins over the long block, and the deadline
  // behind the block must still be found.
  vault.write("_meta/companies/body.md",
              "---\nname: Body\nnotes: |\n" + block + "deadline_hours: 48\n---\n\nThe body's notes\n");
  vault.write("_meta/companies/refused.md", "---\nname: Refused\nnotes: |\n" + block + "deadline_hours: soon\n---\n\n");
  auto list = load_companies(vault.path());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].name, "Body");
  EXPECT_EQ((*list)[0].notes, "The body's notes");
  EXPECT_EQ((*list)[0].deadline_hours, 48u);
  EXPECT_EQ((*list)[1].name, "Front");
  // The `|-` header drops the block's last line end, so the expected text gives up its own too.
  text.pop_back();
  // EXPECT_TRUE keeps a mismatch from printing two texts of over 8 MiB.
  EXPECT_TRUE((*list)[1].notes == text);
  EXPECT_EQ((*list)[1].deadline_hours, 24u);
}

TEST(CompanyRegister, MigrationFromTheOlderFile) {
  test::TempDir vault;
  // Loading from an empty vault gives an empty list and creates nothing on disk.
  EXPECT_TRUE(load_companies(vault.path())->empty());
  EXPECT_FALSE(fs::exists(vault / "_meta"));

  vault.write("_meta/companies.json", R"({"companies":[{"name":"Zeta"},{"name":"alpha","notes":"n"}],"v":1})");
  auto first = load_companies(vault.path());
  ASSERT_TRUE(first) << first.error().text();
  ASSERT_EQ(first->size(), 2u);
  // The load that migrates returns the older file's order. The next load reads the folder and puts
  // alpha first.
  EXPECT_EQ((*first)[0].name, "Zeta");
  EXPECT_FALSE(fs::exists(vault / "_meta/companies.json"));
  auto second = load_companies(vault.path());
  EXPECT_EQ((*second)[0].name, "alpha");

  // A list at the top, a missing `companies` key and a record that is itself a list each fail the
  // whole load. The older file stays and no folder is made, so nothing is half migrated.
  for (const char* bad : {R"([{"name":"A"}])", R"({"other":[]})", R"({"companies":[["A"]]})"}) {
    test::TempDir v;
    v.write("_meta/companies.json", bad);
    auto r = load_companies(v.path());
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().kind(), core::ErrorKind::ParseError);
    EXPECT_TRUE(fs::exists(v / "_meta/companies.json"));
    EXPECT_FALSE(fs::exists(v / "_meta/companies"));
  }

  // A migration cut short: the folder holds some records, the older file all of them. The
  // older file goes only once the rest is stored.
  test::TempDir cut;
  cut.write("_meta/companies.json", R"({"companies":[{"name":"One"},{"name":"Two"}]})");
  cut.write("_meta/companies/one.md", "---\nname: One\n---\n\n");
  auto merged = load_companies(cut.path());
  ASSERT_TRUE(merged);
  // "One" stands in both places but counts once, hence 2 and not 3.
  EXPECT_EQ(merged->size(), 2u);
  EXPECT_TRUE(fs::exists(cut / "_meta/companies/two.md"));
  EXPECT_FALSE(fs::exists(cut / "_meta/companies.json"));
}

TEST(Deadlines, Rules) {
  auto make = [](std::string name, OrganizationType t, ReferralType r, std::optional<std::string> agency,
                 std::optional<std::uint32_t> hours) {
    CompanyMetadata c;
    c.name = std::move(name);
    c.organization_type = t;
    c.referral_type = r;
    c.referral_agency_name = std::move(agency);
    c.deadline_hours = hours;
    return c;
  };
  using O = OrganizationType;
  using R = ReferralType;
  // Two entries differ in name by case alone, with 24 and 12 hours, to show which one wins.
  // "Chained" has no hours of its own and points to another entry.
  std::vector<CompanyMetadata> all = {
      make("Arbo Één", O::Arbodienst, R::Direct, std::nullopt, 24),
      make("arbo één", O::Arbodienst, R::Direct, std::nullopt, 12),
      make(" Spaced", O::Arbodienst, R::Direct, std::nullopt, 6),
      make("Client X", O::Client, R::Direct, std::nullopt, 72),
      make("Chained", O::Arbodienst, R::Arbodienst, "Arbo Één", std::nullopt),
  };
  struct Case {
    CompanyMetadata c;
    std::uint32_t hours;
  };
  // The record's own hours come first, even 0. Otherwise the agency name is trimmed and compared
  // without case, and the first match gives 24. The stored " Spaced" is not trimmed, so "Spaced"
  // misses it. A client, a blank name, a direct referral and "Chained", whose own agency is not
  // followed, all end at the default of 48.
  const Case cases[] = {
      {make("a", O::Client, R::Arbodienst, " ARBO ÉÉN\t", std::nullopt), 24},
      {make("a", O::Client, R::Arbodienst, "Arbo Één", 0), 0},
      {make("a", O::Client, R::Arbodienst, "Spaced", std::nullopt), 48},
      {make("a", O::Client, R::Arbodienst, "Client X", std::nullopt), 48},
      {make("a", O::Client, R::Arbodienst, "  ", std::nullopt), 48},
      {make("a", O::Client, R::Direct, "Arbo Één", std::nullopt), 48},
      {make("a", O::Client, R::Arbodienst, "Chained", std::nullopt), 48},
  };
  for (const auto& c : cases) EXPECT_EQ(effective_deadline_hours(c.c, all), c.hours) << *c.c.referral_agency_name;
  // Unlike the lookup above, the map lets the later of two equal names win, so 12 replaces 24. Its
  // keys are lowercased but keep their spaces, as " spaced" shows.
  auto map = company_deadline_map(all);
  EXPECT_EQ(map.at("arbo één"), 12u);
  EXPECT_EQ(map.at(" spaced"), 6u);
  EXPECT_TRUE(company_deadline_map({}).empty());
}

}  // namespace
}  // namespace mv::companies
