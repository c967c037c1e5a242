// The person record in its three forms: JSON for the page, YAML front matter, and the readers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "modules/person/person_metadata.h"

namespace mv::person {
namespace {

using nlohmann::json;

// Pins the text of a person record as it is turned into JSON and YAML and read back: which keys
// are written, in what order, and how refusals are worded. The JSON reader is given an already
// parsed value, the YAML reader the text itself. Whole records are compared through their one-line
// JSON dump, so a changed value, a lost key or a different key order shows as a difference between
// two strings.
std::string compact(const PersonMetadata& p) { return person_metadata_to_json(p).dump(); }

// A refusal is recorded as a failure but does not end the test, since a function that returns a
// value cannot use ASSERT; the caller goes on with a default record. The text must be well-formed
// JSON, because json::parse throws otherwise.
PersonMetadata from_json_text(const std::string& text) {
  auto r = person_metadata_from_json(json::parse(text));
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error());
  return r ? *r : PersonMetadata{};
}

TEST(PersonMetadata, MinimalRecordWritesSixKeys) {
  PersonMetadata p = from_json_text(R"({"date_of_birth":"1980-01-02","name":"Sam"})");
  // Only two keys were given, but the id, companies, roles and created_at are written too, with
  // their defaults, while other unset fields are left out. The key order is the writer's own: the
  // input had date_of_birth first.
  EXPECT_EQ(
      compact(p),
      R"({"person_id":"","name":"Sam","date_of_birth":"1980-01-02","companies":[],"person_roles":["client"],"created_at":0})");
  auto yaml = person_metadata_to_yaml(p);
  ASSERT_TRUE(yaml) << yaml.error();
  // The empty id needs its quotes, because a bare empty value is null in YAML.
  EXPECT_EQ(
      *yaml,
      "person_id: ''\nname: Sam\ndate_of_birth: 1980-01-02\ncompanies: []\nperson_roles:\n- client\ncreated_at: 0\n");
}

TEST(PersonMetadata, WritingRules) {
  // What happens to an empty value depends on the field. An empty bsn is written as "", the empty
  // treaters, linked_organizations and qualified_specialties are left out, and companies and
  // person_roles are written as []. Giving roles as [] also keeps the default client away.
  PersonMetadata p = from_json_text(
      R"({"name":"A","date_of_birth":"d","bsn":"","treaters":[],"linked_organizations":[],"qualified_specialties":[],)"
      R"("person_roles":[],"work_hours_per_week":36,"age":0,"can_supervise":false,"zeta":1,"alpha":{"b":1,"a":2},)"
      R"("profession":"nurse"})");
  // The hours are a floating-point field, so 36 is written as 36.0, while age stays an integer.
  // Keys without a field of their own follow the named ones in sorted order, and the keys inside
  // alpha are sorted as well.
  EXPECT_EQ(
      compact(p),
      R"({"person_id":"","name":"A","date_of_birth":"d","companies":[],"person_roles":[],"created_at":0,"bsn":"",)"
      R"("age":0,"work_hours_per_week":36.0,"can_supervise":false,"alpha":{"a":2,"b":1},"profession":"nurse","zeta":1})");
  // This reader keeps profession as an extra key. Turning it into job_title belongs to
  // load_person, when it converts an older file.
  EXPECT_FALSE(p.job_title.has_value());
  auto yaml = person_metadata_to_yaml(p);
  ASSERT_TRUE(yaml);
  EXPECT_NE(yaml->find("bsn: ''\n"), std::string::npos) << *yaml;
  EXPECT_NE(yaml->find("work_hours_per_week: 36.0\n"), std::string::npos) << *yaml;
  EXPECT_NE(yaml->find("person_roles: []\n"), std::string::npos) << *yaml;
  // A missing key gives npos, the largest position, so a lost alpha would pass here and fail in
  // the next comparison, where it stands on the left.
  EXPECT_LT(yaml->find("can_supervise"), yaml->find("alpha")) << *yaml;
  EXPECT_LT(yaml->find("alpha"), yaml->find("profession"));
  EXPECT_LT(yaml->find("profession"), yaml->find("zeta"));

  // Text without a final line feed needs the |- form, as a plain | would add one when read back.
  p.notes = "line one\nline two";
  // JSON has no NaN and gets null for it, whereas YAML keeps the value as .nan.
  p.work_hours_per_week = std::numeric_limits<double>::quiet_NaN();
  yaml = person_metadata_to_yaml(p);
  EXPECT_NE(yaml->find("notes: |-\n  line one\n  line two\n"), std::string::npos) << *yaml;
  EXPECT_NE(yaml->find("work_hours_per_week: .nan\n"), std::string::npos) << *yaml;
  EXPECT_NE(compact(p).find(R"("work_hours_per_week":null)"), std::string::npos);
}

TEST(PersonMetadata, JsonReaderRefusals) {
  struct Case {
    const char* input;
    const char* message;
  };
  // Numbers are not converted: 4294967296 is one above the largest 32-bit value, and 42.0 and "42"
  // are refused for age although they look whole. Null is refused for name, created_at and
  // person_roles. Keys are case-sensitive, so Name does not fill name.
  const Case cases[] = {
      {R"({})", "missing field `name`"},
      {R"({"name":"A"})", "missing field `date_of_birth`"},
      {R"({"name":null,"date_of_birth":"d"})", "invalid type: null, expected a string"},
      {R"({"name":"A","date_of_birth":"d","age":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"name":"A","date_of_birth":"d","age":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"name":"A","date_of_birth":"d","age":42.0})", "invalid type: floating point `42.0`, expected u32"},
      {R"({"name":"A","date_of_birth":"d","age":"42"})", "invalid type: string \"42\", expected u32"},
      {R"({"name":"A","date_of_birth":"d","created_at":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"name":"A","date_of_birth":"d","created_at":null})", "invalid type: null, expected u64"},
      {R"({"name":"A","date_of_birth":"d","work_hours_per_week":"36"})", "invalid type: string \"36\", expected f64"},
      {R"({"name":"A","date_of_birth":"d","person_roles":null})", "invalid type: null, expected a sequence"},
      {R"({"name":"A","date_of_birth":"d","person_roles":["client",1]})",
       "invalid type: integer `1`, expected a string"},
      {R"({"name":"A","date_of_birth":"d","companies":{}})", "invalid type: map, expected a sequence"},
      {R"({"name":"A","date_of_birth":"d","can_supervise":"true"})",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"Name":"A","date_of_birth":"d"})", "missing field `name`"},
      // Several faults: the key that sorts first is reported.
      {R"({"age":"x","date_of_birth":"d"})", "invalid type: string \"x\", expected u32"},
      {R"({"name":"A","date_of_birth":"d","bsn":5,"age":"x"})", "invalid type: string \"x\", expected u32"},
      {R"([])", "invalid type: sequence, expected struct PersonMetadata"},
      {R"(null)", "invalid type: null, expected struct PersonMetadata"},
      {R"({"name":"A","date_of_birth":"d","companies":[{"department":"x"}]})", "missing field `name`"},
      {R"({"name":"A","date_of_birth":"d","companies":[5]})", "invalid type: integer `5`, expected struct CompanyLink"},
      {R"({"name":"A","date_of_birth":"d","treaters":[{"organization":null}]})",
       "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    // The parsed object holds its keys sorted, so with bsn before age in the text the fault in age
    // is still met first. A wrong type is also reported ahead of a missing name.
    auto r = person_metadata_from_json(json::parse(c.input));
    ASSERT_FALSE(r) << c.input;
    EXPECT_EQ(r.error(), c.message) << c.input;
  }
}

TEST(PersonMetadata, JsonReaderValues) {
  // The largest 32-bit and 64-bit values are accepted, and negative hours are not refused. A
  // company may also be an array, read by position in the order name, department, start date, end
  // date, active, relationship, so the fifth item makes Beta inactive.
  PersonMetadata p = from_json_text(
      R"({"name":"A","date_of_birth":"d","bsn":null,"age":4294967295,"created_at":18446744073709551615,)"
      R"("work_hours_per_week":-4,"companies":[{"name":"Acme"},["Beta","Sales",null,null,false,"professional"]]})");
  EXPECT_FALSE(p.bsn.has_value());
  EXPECT_EQ(p.age, 4294967295u);
  EXPECT_EQ(p.created_at, 18446744073709551615ull);
  EXPECT_EQ(p.work_hours_per_week, -4.0);
  ASSERT_EQ(p.companies.size(), 2u);
  EXPECT_TRUE(p.companies[0].active);
  EXPECT_EQ(p.companies[0].relationship, "employed");
  EXPECT_EQ(p.companies[1].department, "Sales");
  EXPECT_FALSE(p.companies[1].active);
  // Unset fields of a company are written as null, while those of the record itself are left out.
  EXPECT_EQ(
      person_metadata_to_json(p)["companies"][0].dump(),
      R"({"name":"Acme","department":null,"start_date":null,"end_date":null,"active":true,"relationship":"employed"})");
}

// Awkward values survive the YAML writer and the front-matter reader unchanged, extra keys
// included, in byte order after the named fields.
TEST(PersonMetadata, YamlRoundTripOfAwkwardValues) {
  // Written bare, many of these would be read as something else: 12 as a number, ~ as null, #hash
  // as a comment, and " padded " without its spaces. Others, such as "*star" or "{brace}", would
  // start YAML syntax.
  const std::string texts[] = {
      "",          "it's",     "say \"hi\"", "a: b",   "key:value",  "#hash",        "- dash", "0612345678",
      "007",       "12",       "1.5",        "1e3",    "true",       "False",        "null",   "~",
      "yes",       " padded ", "trailing ",  "Müller", "Ωμέγα 東京", "line1\nline2", "ends\n", "\n\nlead",
      "tab\there", "@at",      "`tick`",     "%pct",   "{brace}",    "[list]",       "a #b",   "x\r\ny",
      ".inf",      "-.5",      "0x1F",       "+1",     "*star",      "&amp",         "!bang",  "|pipe",
  };
  for (const auto& t : texts) {
    PersonMetadata p;
    p.name = t;
    p.date_of_birth = t;
    p.person_id = t;
    p.bsn = t;
    p.postal_code = t;
    p.notes = t;
    p.person_roles = {t, "client"};
    CompanyLink link;
    link.name = t;
    link.department = t;
    p.companies.push_back(link);
    Treater tr;
    tr.organization = t;
    tr.notes = t;
    p.treaters.push_back(tr);
    // Extra keys are the hardest place, since no declared type turns a misread 12 back into text.
    // They are set in the order zz, Aa and must be written as Aa, zz, because capitals have the
    // lower byte values.
    p.extra_fields["zz"] = core::Value(t);
    p.extra_fields["Aa"] = core::Value(t);
    auto yaml = person_metadata_to_yaml(p);
    ASSERT_TRUE(yaml) << yaml.error();
    auto back = person_metadata_from_yaml(*yaml);
    ASSERT_TRUE(back) << "[" << t << "]\n" << *yaml << "\n" << back.error();
    EXPECT_EQ(compact(*back), compact(p)) << "[" << t << "]\n" << *yaml;
    EXPECT_LT(yaml->find("\nAa:"), yaml->find("\nzz:")) << *yaml;
  }
}

TEST(PersonMetadata, YamlReader) {
  struct Case {
    const char* yaml;
    const char* message;  // "*": refused, with the reader's own wording
  };
  // An empty document counts as a mapping without keys, while ~ is a null and is refused as one.
  // Positions count from 1: "created_at:" has 11 characters, so its missing value is reported at
  // column 12.
  const Case cases[] = {
      {"", "missing field `name`"},
      {"~", "invalid type: unit value, expected struct PersonMetadata"},
      {"date_of_birth: x\n", "missing field `name`"},
      {"name: A\ndate_of_birth: d\ncreated_at:\n",
       "created_at: invalid type: unit value, expected u64 at line 3 column 12"},
      {"name: A\ndate_of_birth: d\nage: 4294967296\n",
       "age: invalid value: integer `4294967296`, expected u32 at line 3 column 6"},
      {"name: A\ndate_of_birth: d\nphone: ~\nphone: 1\n", "duplicate field `phone`"},
      {"name: A\ndate_of_birth: d\ncan_supervise: yes\n", "*"},
      {"name: A\ndate_of_birth: d\nwork_hours_per_week: inf\n", "*"},
      {"name: A\ndate_of_birth: d\nx: !local 1\n", "*"},
      // In person.md a list item is a mapping: the JSON array form has no YAML counterpart.
      {"name: A\ndate_of_birth: d\ncompanies:\n- [Acme]\n",
       "companies[0]: invalid type: sequence, expected struct CompanyLink at line 4 column 3"},
      {"name: A\ndate_of_birth: d\ntreaters: [[Clinic, id]]\n",
       "treaters[0]: invalid type: sequence, expected struct Treater at line 3 column 12"},
  };
  for (const auto& c : cases) {
    auto r = person_metadata_from_yaml(c.yaml);
    ASSERT_FALSE(r) << c.yaml;
    if (std::string(c.message) == "*") continue;
    EXPECT_EQ(r.error(), c.message) << c.yaml;
  }

  // For named fields the declared type decides: postal_code keeps the zero of 0123 as text, and
  // created_at takes 0x10 as 16. A bare name gives "", but ~ leaves phone unset.
  auto p = person_metadata_from_yaml(
      "name:\ndate_of_birth: 1980-01-02\nphone: ~\nmobile: ''\npostal_code: 0123\nperson_roles:\ncreated_at: 0x10\n"
      "age: 4294967295\nwork_hours_per_week: 36\ncan_supervise: True\nwhen: 2025-01-01\nhex: 0x1F\nzero: 0123\n"
      "ans: yes\nnum: 1.50\nName: B\n");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->name, "");
  EXPECT_FALSE(p->phone.has_value());
  EXPECT_EQ(p->mobile, "");
  EXPECT_EQ(p->postal_code, "0123");
  // A bare key is an empty list, not a missing one, so the default client is not filled in.
  EXPECT_TRUE(p->person_roles.empty());
  EXPECT_EQ(p->created_at, 16u);
  EXPECT_EQ(p->work_hours_per_week, 36.0);
  EXPECT_EQ(p->can_supervise, true);
  // Without a declared type the form of the value decides: 0x1F becomes 31 and 1.50 becomes 1.5,
  // while yes, the date and 0123 stay text. Cutting at "Name" works because extra keys come last
  // and capitals sort first.
  EXPECT_EQ(compact(*p).substr(compact(*p).find("\"Name\"")),
            R"("Name":"B","ans":"yes","hex":31,"num":1.5,"when":"2025-01-01","zero":"0123"})");
}

}  // namespace
}  // namespace mv::person
