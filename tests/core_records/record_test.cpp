/*
 * Specifies the reading and writing behaviour of records through the sample types: defaults, key
 * order, undeclared members, repeated keys, null handling and the exact error texts. Most tests
 * read YAML or JSON into a struct and then either compare the error string in full or write the
 * struct back and compare the output byte for byte. JSON is read both from text, where errors
 * carry a position, and from parsed values, where they do not. A change in a message or in the
 * order of a spec therefore shows up here at once.
 */
#include <gtest/gtest.h>

#include "core/json_util.h"
#include "core/record.h"
#include "sample_records.h"

namespace mv::test {
namespace {

using core::from_json_text;
using core::from_json_value;
using core::from_yaml_text;
using core::to_json_value;
using core::to_yaml_text;

// Only the two required members are given, so the rest shows the initial values. `companies` is
// written as an empty list, `treaters` disappears because its spec omits it when empty, and the
// absent optionals disappear because Person's spec is built with Absent::Omit.
TEST(Records, MinimalPersonDefaultsAndBothForms) {
  auto p = from_yaml_text<Person>("name: Jan\ndate_of_birth: 1980-01-02\n");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->person_roles, std::vector<std::string>{"client"});
  EXPECT_EQ(p->created_at, 0u);
  EXPECT_FALSE(p->phone);
  // Compares both sides after parsing, so the order of keys does not matter; the next check
  // compares the raw text and does depend on it.
  EXPECT_EQ(
      core::dump_compact(nlohmann::json::parse(to_json_value(*p).dump())),
      core::dump_compact(nlohmann::json::parse(
          R"({"person_id":"","name":"Jan","date_of_birth":"1980-01-02","companies":[],"person_roles":["client"],"created_at":0})")));
  EXPECT_EQ(
      to_json_value(*p).dump(),
      R"({"person_id":"","name":"Jan","date_of_birth":"1980-01-02","companies":[],"person_roles":["client"],"created_at":0})");
  auto y = to_yaml_text(*p);
  ASSERT_TRUE(y);
  EXPECT_EQ(
      *y,
      "person_id: ''\nname: Jan\ndate_of_birth: 1980-01-02\ncompanies: []\nperson_roles:\n- client\ncreated_at: 0\n");
}

// Undeclared keys live in a std::map, so `alpha` is written before `zeta` although it was read
// after it. Inside `alpha` the source order `b`, `a` survives, because core::Value keeps it.
TEST(Records, CatchAllOrderAndPlacement) {
  auto p = from_yaml_text<Person>("zeta: 1\nname: A\nalpha:\n  b: 1\n  a: 2\ndate_of_birth: x\n");
  ASSERT_TRUE(p) << p.error();
  auto y = to_yaml_text(*p);
  ASSERT_TRUE(y);
  EXPECT_EQ(*y,
            "person_id: ''\nname: A\ndate_of_birth: x\ncompanies: []\nperson_roles:\n- client\ncreated_at: 0\n"
            "alpha:\n  b: 1\n  a: 2\nzeta: 1\n");
  EXPECT_EQ(
      to_json_value(*p).dump(),
      R"({"person_id":"","name":"A","date_of_birth":"x","companies":[],"person_roles":["client"],"created_at":0,"alpha":{"b":1,"a":2},"zeta":1})");

  // Snippets keep their extra keys between categories and starred.
  auto s = from_yaml_text<Snippet>("name: n\ncolor: red\nstarred: true\ncategories: [a]\n");
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(*to_yaml_text(*s), "name: n\ncategories:\n- a\ncolor: red\nstarred: true\n");
}

// What a repeat does depends on where it occurs. An undeclared key at the top level takes the last
// value, a repeat inside such a value is an error, and a declared field may appear once only, even
// when its first value was null.
TEST(Records, RepeatedKeys) {
  auto p = from_yaml_text<Person>("name: A\ndate_of_birth: x\nk: 1\nk: 2\n");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->extra_fields.at("k"), core::Value(2));

  auto dup_nested = from_yaml_text<Person>("name: A\ndate_of_birth: x\nk: {a: 1, a: 2}\n");
  ASSERT_FALSE(dup_nested);
  EXPECT_EQ(dup_nested.error(), "duplicate entry with key \"a\"");

  auto dup_field = from_yaml_text<Person>("name: A\nphone: ~\ndate_of_birth: x\nphone: 1\n");
  ASSERT_FALSE(dup_field);
  EXPECT_EQ(dup_field.error(), "duplicate field `phone`");

  auto json_dup = from_json_text<Person>(R"({"name":"A","date_of_birth":"x","name":"B"})");
  ASSERT_FALSE(json_dup);
  // Column 38 is the closing quote of the second `"name"`, so the repeat is noticed as soon as the
  // key has been read.
  EXPECT_EQ(json_dup.error(), "duplicate field `name` at line 1 column 38");

  auto json_nested_dup = from_json_text<Person>(R"({"name":"A","date_of_birth":"x","e":{"a":1,"a":2}})");
  ASSERT_FALSE(json_nested_dup);
  // Column 50 is the closing brace of the whole record, not the second `"a"` at column 44, so this
  // repeat is reported only once the outer object has ended.
  EXPECT_EQ(json_nested_dup.error(), "duplicate entry with key \"a\" at line 1 column 50");

  // A JSON-valued catch-all keeps the last of a repeated key and sorts its objects.
  auto sp = from_json_text<Specialty>(R"({"name":"x","o":{"z":1,"a":2,"z":3}})");
  ASSERT_TRUE(sp) << sp.error();
  // Specialty stores its extra members as nlohmann::json, whose objects are sorted maps; the first
  // `z` is overwritten by 3 and `a` moves to the front.
  EXPECT_EQ(to_json_value(*sp).dump(), R"({"name":"x","o":{"a":2,"z":3}})");
}

// The messages are compared in full, including the path in front, such as `companies[0].name`, and
// the position where there is one. A position points at the start of the value: in `age:
// 4294967296` that is column 6. That number is 2^32, one more than a u32 can hold. Some rows
// expect no position at all, and that absence is part of the check.
TEST(Records, Messages) {
  struct Case {
    std::string yaml;
    std::string message;
  };
  const Case cases[] = {
      {"", "missing field `name`"},
      {"\n# only a comment\n", "missing field `name` at line 3 column 1"},
      {"~", "invalid type: unit value, expected struct Person"},
      {"date_of_birth: x\n", "missing field `name`"},
      {"name: A\n", "missing field `date_of_birth`"},
      {"name: A\ndate_of_birth: x\ncreated_at:\n",
       "created_at: invalid type: unit value, expected u64 at line 3 column 12"},
      {"name: A\ndate_of_birth: x\ncreated_at: '12'\n",
       "created_at: invalid type: string \"12\", expected u64 at line 3 column 13"},
      {"name: A\ndate_of_birth: x\nage: 4294967296\n",
       "age: invalid value: integer `4294967296`, expected u32 at line 3 column 6"},
      {"name: A\ndate_of_birth: x\nwork_hours_per_week: inf\n",
       "work_hours_per_week: invalid type: string \"inf\", expected f64 at line 3 column 22"},
      {"name: A\ndate_of_birth: x\ncan_supervise: yes\n",
       "can_supervise: invalid type: string \"yes\", expected a boolean at line 3 column 16"},
      {"name: A\ndate_of_birth: x\norg_type: Client\n",
       "org_type: unknown variant `Client`, expected one of `client`, `arbodienst`, `referral` at line 3 column 11"},
      {"name: A\ndate_of_birth: x\ncompanies:\n- department: d\n",
       "companies[0]: missing field `name` at line 4 column 3"},
      {"name: A\ndate_of_birth: x\ncompanies:\n- name: [1]\n",
       "companies[0].name: invalid type: sequence, expected a string at line 4 column 9"},
      {"name: A\ndate_of_birth: x\nperson_roles: ~\n",
       "person_roles: invalid type: unit value, expected a sequence at line 3 column 15"},
      {"name: A\ndate_of_birth: x\nphone: !!null x\n", "invalid value: string \"x\", expected null"},
      {"name: A\ndate_of_birth: x\nx: !local 1\n",
       "x: untagged and internally tagged enums do not support enum input at line 3 column 4"},
      {"name: A\ndate_of_birth: x\nx: 123456789012345678901\n",
       "x: invalid type: integer `123456789012345678901` as u128, expected any value at line 3 column 4"},
      {"name: A\ndate_of_birth: x\n--- \nname: B\n",
       "deserializing from YAML containing more than one document is not supported"},
      {"name: A\ndate_of_birth: x\nx: *nope\n", "unknown anchor at line 3 column 4"},
      {"[1, 2]\n", "invalid type: sequence, expected struct Person"},
      {"name: A\ndate_of_birth: x\ncreated_at: 123456789012345678901\n",
       "created_at: invalid value: integer `123456789012345678901` as u128, expected u64 at line 3 column 13"},
      {"name: A\ndate_of_birth: x\ncreated_at: -1\n",
       "created_at: invalid value: integer `-1`, expected u64 at line 3 column 13"},
      {"name: A\ndate_of_birth: x\ncreated_at: 012\n",
       "created_at: invalid type: string \"012\", expected u64 at line 3 column 13"},
      {"name: A\ndate_of_birth: x\ncreated_at: !!int x\n",
       "created_at: invalid value: string \"x\", expected an integer at line 3 column 13"},
      {"? [a]\n: 1\n", "invalid type: sequence, expected field identifier at line 1 column 3"},
  };
  for (const auto& c : cases) {
    auto p = from_yaml_text<Person>(c.yaml);
    ASSERT_FALSE(p) << c.yaml;
    EXPECT_EQ(p.error(), c.message) << c.yaml;
  }
  // Other records say "EOF while parsing a value" for an empty document.
  auto e = from_yaml_text<Company>("  \n");
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error(), "EOF while parsing a value");
}

// The type of the member decides how a plain scalar is read. For a string member `~` and `40` are
// kept as written, while `created_at` takes 0x10 as 16. Undeclared members have no type to guide
// them, so their kind is inferred: 0x1F becomes 31 and 1.50 becomes 1.5, but a date, `0612` and
// `yes` stay strings.
TEST(Records, LenientYamlValues) {
  auto p = from_yaml_text<Person>(
      "name: ~\ndate_of_birth: 40\nphone: ''\ncreated_at: 0x10\nage: 4294967295\nwork_hours_per_week: 36\n"
      "can_supervise: True\nperson_roles:\nd: 2020-01-01\nh: 0x1F\nz: 0612\ny: yes\nf: 1.50\nbig: "
      "1234567890123456789012345678901234567890\n");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->name, "~");
  EXPECT_EQ(p->date_of_birth, "40");
  EXPECT_EQ(p->phone, std::optional<std::string>(""));
  EXPECT_EQ(p->created_at, 16u);
  EXPECT_EQ(p->age, std::optional<std::uint32_t>(4294967295u));
  EXPECT_EQ(p->work_hours_per_week, std::optional<double>(36.0));
  EXPECT_EQ(p->can_supervise, std::optional<bool>(true));
  // A key with nothing after it gives an empty list, which replaces the initial `client`. An
  // explicit `~` for the same member is an error, as the Messages test shows.
  EXPECT_TRUE(p->person_roles.empty());
  EXPECT_EQ(p->extra_fields.at("d"), core::Value("2020-01-01"));
  EXPECT_EQ(p->extra_fields.at("h"), core::Value(31));
  EXPECT_EQ(p->extra_fields.at("z"), core::Value("0612"));
  EXPECT_EQ(p->extra_fields.at("y"), core::Value("yes"));
  EXPECT_EQ(p->extra_fields.at("f"), core::Value(1.5));
  // Forty digits exceed even 128 bits, so the number is stored as a float. The 21-digit one in the
  // Messages test still fits 128 bits and is refused.
  EXPECT_TRUE(p->extra_fields.at("big").is_float());
}

// These inputs are parsed before the record sees them, so no message has a position. Numbers are
// not converted between kinds: 42.0 and "42" are both refused for a u32. In the row with `bsn` the
// bad `age` is reported rather than the missing `name`, because missing members are looked for
// after those present have been read.
TEST(Records, JsonReading) {
  struct Case {
    std::string json;
    std::string message;
  };
  const Case cases[] = {
      {"{}", "missing field `name`"},
      {R"({"name":"A"})", "missing field `date_of_birth`"},
      {R"({"name":null,"date_of_birth":"x"})", "invalid type: null, expected a string"},
      {R"({"name":"A","date_of_birth":"x","age":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"name":"A","date_of_birth":"x","age":42.0})", "invalid type: floating point `42.0`, expected u32"},
      {R"({"name":"A","date_of_birth":"x","age":"42"})", "invalid type: string \"42\", expected u32"},
      {R"({"name":"A","date_of_birth":"x","created_at":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"name":"A","date_of_birth":"x","person_roles":null})", "invalid type: null, expected a sequence"},
      {R"({"name":"A","date_of_birth":"x","companies":{}})", "invalid type: map, expected a sequence"},
      {R"({"bsn":1,"age":"1"})", "invalid type: string \"1\", expected u32"},
      {"[]", "invalid type: sequence, expected struct Person"},
      {"null", "invalid type: null, expected struct Person"},
      {R"({"name":"A","date_of_birth":"x","org_type":"Client"})",
       "unknown variant `Client`, expected one of `client`, `arbodienst`, `referral`"},
  };
  for (const auto& c : cases) {
    auto p = from_json_value<Person>(nlohmann::json::parse(c.json));
    ASSERT_FALSE(p) << c.json;
    EXPECT_EQ(p.error(), c.message) << c.json;
  }
  // A Link may also be given as an array, matched to its fields in spec order, so the fourth
  // element sets `active`. Keys are case-sensitive, so `Name` is an undeclared member and not a
  // second `name`.
  auto ok = from_json_value<Person>(nlohmann::json::parse(
      R"({"name":"A","date_of_birth":"x","work_hours_per_week":-4,"phone":null,"Name":"n","e":{"b":1,"a":2},"companies":[["C",null,null,false,"professional"]]})"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->work_hours_per_week, std::optional<double>(-4.0));
  EXPECT_FALSE(ok->phone);
  ASSERT_EQ(ok->companies.size(), 1u);
  EXPECT_FALSE(ok->companies[0].active);
  // Link writes its absent optionals as null while Person leaves its own out, since only Person's
  // spec asks for omission. `Name` comes before `e` because uppercase letters sort first, and -4
  // gains a decimal point because the member is a double.
  EXPECT_EQ(*to_yaml_text(*ok),
            "person_id: ''\nname: A\ndate_of_birth: x\ncompanies:\n- name: C\n  department: null\n  start_date: null\n"
            "  active: false\n  relationship: professional\nperson_roles:\n- client\ncreated_at: 0\n"
            "work_hours_per_week: -4.0\nName: n\ne:\n  a: 2\n  b: 1\n");
}

// From JSON text every message ends with the position where reading stood.
TEST(Records, JsonTextPositions) {
  struct Case {
    std::string json;
    std::string message;
  };
  // A scalar is reported at its last character: in `{"age":"42"}` the closing quote is column 11.
  // A missing member is reported at the closing brace, which is column 2 for `{}`. A sequence in
  // the wrong place is reported just before its bracket, so `{"name":[1]}` gives column 8.
  const Case cases[] = {
      {"{}", "missing field `name` at line 1 column 2"},
      {"{\n  \"name\": \"A\"\n}", "missing field `date_of_birth` at line 3 column 1"},
      {R"({"age":"42"})", "invalid type: string \"42\", expected u32 at line 1 column 11"},
      {R"({"age":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 9"},
      {R"({"age":42.5 })", "invalid type: floating point `42.5`, expected u32 at line 1 column 11"},
      {R"({"name":[1]})", "invalid type: sequence, expected a string at line 1 column 8"},
      {R"({"org_type":"Client"})",
       "unknown variant `Client`, expected one of `client`, `arbodienst`, `referral` at line 1 column 20"},
      {R"({"name":"A","date_of_birth":"x"} x)", "trailing characters at line 1 column 34"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {R"({"name":"A","date_of_birth":"x","companies":[["C",null,null,true,"e","extra"]]})",
       "trailing characters at line 1 column 76"},
      {R"({"name":"A","date_of_birth":"x","companies":[[]]})",
       "invalid length 0, expected struct Link with 5 elements at line 1 column 47"},
  };
  for (const auto& c : cases) {
    auto p = from_json_text<Person>(c.json);
    ASSERT_FALSE(p) << c.json;
    EXPECT_EQ(p.error(), c.message) << c.json;
  }
  // An array shorter than the record fills the trailing fields with their defaults.
  auto short_link = from_json_text<Person>(R"({"name":"A","date_of_birth":"x","companies":[["C"]]})");
  ASSERT_TRUE(short_link) << short_link.error();
  // Only `name` is required in a Link, so a one-element array is enough and the other members keep
  // their initial values.
  EXPECT_TRUE(short_link->companies[0].active);
  EXPECT_EQ(short_link->companies[0].relationship, "employed");
  auto long_value = from_json_value<Person>(
      nlohmann::json::parse(R"({"name":"A","date_of_birth":"x","companies":[["C",null,null,true,"e","extra"]]})"));
  ASSERT_FALSE(long_value);
  // A parsed array has a known length, so the message gives all 6 elements; the text reader above
  // meets the same surplus as trailing characters.
  EXPECT_EQ(long_value.error(), "invalid length 6, expected fewer elements in array");
}

// Checks how each presence rule writes an unset member. Company writes null, Specialty leaves out
// a false `isPrimary` and an absent `systemPrompt`, and an engaged but empty Contact is still
// written as an object with two nulls.
TEST(Records, AbsentFieldsAndConditionalWrites) {
  Company c;
  c.name = "X";
  EXPECT_EQ(*to_yaml_text(c), "name: X\norganization_type: null\ncontact: null\n");
  c.organization_type = OrgType::Arbodienst;
  c.contact = Contact{};
  EXPECT_EQ(to_json_value(c).dump(),
            R"({"name":"X","organization_type":"arbodienst","contact":{"email":null,"phone":null}})");

  Specialty s;
  s.name = "S";
  EXPECT_EQ(to_json_value(s).dump(), R"({"name":"S"})");
  s.is_primary = true;
  s.system_prompt = "p";
  EXPECT_EQ(to_json_value(s).dump(), R"({"name":"S","isPrimary":true,"systemPrompt":"p"})");

  // Variant texts are matched exactly, so `Client` fails where `client` succeeds.
  auto bad = from_yaml_text<Company>("name: X\norganization_type: Client\n");
  ASSERT_FALSE(bad);
  auto good = from_yaml_text<Company>("name: X\norganization_type: client\ncontact:\n");
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(good->organization_type, OrgType::Client);
  // A `contact:` key without a value leaves the optional disengaged instead of creating an empty
  // Contact.
  EXPECT_FALSE(good->contact);
}

}  // namespace
}  // namespace mv::test
