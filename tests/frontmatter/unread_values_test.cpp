// Leaving unread values out of a front matter: for every shape, the record read from the
// shortened front matter equals the record read from the whole one in every field but the
// unread ones, and is refused exactly when the whole one is.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "modules/frontmatter/unread_values.h"
#include "modules/person/person_metadata.h"

namespace mv::frontmatter {
namespace {

using person::person_metadata_from_yaml;
using person::person_metadata_to_json;

constexpr std::array<std::string_view, 3> kUnread = {"notes", "work_tasks", "city"};

// The record's JSON form without the unread fields, or the reader's refusal.
std::string read_as_listed(std::string_view yaml) {
  auto r = person_metadata_from_yaml(yaml);
  if (!r) return "refused";
  auto j = person_metadata_to_json(*r);
  for (auto key : kUnread) j.erase(std::string(key));
  return j.dump();
}

struct Shape {
  const char* what;
  std::string yaml;
  bool shortened;  // whether the reader is sure enough to leave a value out
};

const std::string kHead = "name: Ann\ndate_of_birth: '1970-01-01'\n";

std::vector<Shape> shapes() {
  return {
      {"literal block", kHead + "notes: |\n  one\n  two: not a key\n\n  three\nperson_id: p1\n", true},
      {"folded block, strip", kHead + "notes: >-\n  one\n  two\nbig_registration: '123'\n", true},
      {"indentation indicator", kHead + "notes: |2\n    deeper\n  at two\nperson_id: p2\n", true},
      {"indicators either way round", kHead + "notes: |+1\n  x\n\nperson_id: p3\n", true},
      {"header comment", kHead + "notes: | # kept short\n  x\nperson_id: p4\n", true},
      {"block holding wanted-looking keys",
       kHead + "notes: |\n  name: Not Ann\n  person_id: wrong\n  ---\nperson_id: right\n", true},
      {"block then margin comment", kHead + "notes: |\n  x\n# a comment\nperson_id: p5\n", true},
      {"empty block at the end", kHead + "notes: |\n", true},
      {"block with trailing blank lines", kHead + "notes: |\n  x\n\n   \nperson_id: p6\n", true},
      {"leading blank line deeper than the text", kHead + "notes: |\n     \n  x\nperson_id: p7\n", false},
      {"tab where indentation is expected", kHead + "notes: |\n\tx\nperson_id: p8\n", false},
      {"dedent inside a block", kHead + "notes: |\n    x\n  y\nperson_id: p9\n", false},
      {"bad block header", kHead + "notes: |x\n  x\n", false},
      {"single quoted over lines", kHead + "notes: 'one\n  it''s\n\n  two'\nperson_id: q1\n", true},
      {"double quoted over lines with escapes",
       kHead + "notes: \"a \\\"b\\\" \\u00e9 \\x41\n  c\\\n  d\"\nperson_id: q2\n", true},
      {"double quoted with a bad escape", kHead + "notes: \"a \\q\"\nperson_id: q3\n", false},
      {"double quoted with a surrogate escape", kHead + "notes: \"\\ud800\"\n", false},
      {"quoted line at the margin", kHead + "notes: 'one\nperson_id: inside'\n", false},
      {"text after the closing quote", kHead + "notes: 'a' b\nperson_id: q4\n", false},
      {"comment after the closing quote", kHead + "notes: 'a' # c\nperson_id: q5\n", true},
      {"plain on one line", kHead + "notes: plain words, and more\nperson_id: r1\n", true},
      {"plain null", kHead + "notes: ~\nperson_id: r2\n", true},
      {"plain number", kHead + "city: 1234\nperson_id: r3\n", true},
      {"plain going on to the next line", kHead + "notes: one\n  two\nperson_id: r4\n", false},
      {"plain with a nested colon", kHead + "notes: a: b\nperson_id: r5\n", false},
      {"other key quoted over lines hiding a key",
       kHead + "title: \"x\n  notes: |\n  y\"\nperson_id: s1\nnotes: |\n  z\n", true},
      {"other key's block holding an open quote", kHead + "work_schedule: |\n  it's 'open\nnotes: |\n  z\n", true},
      {"other key quoted, continued at the margin", kHead + "title: 'x\nnotes: y'\n", false},
      {"nested collections",
       kHead + "companies:\n- name: 'A: B'\n  active: true\nalpha:\n  a: [x, 'y]']\nnotes: |\n  n\n", true},
      {"nested flow going on", kHead + "alpha: [x,\n  y]\nnotes: |\n  n\n", false},
      {"repeated unread key", kHead + "notes: |\n  a\nnotes: b\n", true},
      {"unread key given twice and refused either way", kHead + "notes: 'a'\nnotes: 'b'\nname: Bob\n", true},
      {"anchored value kept", kHead + "notes: &n |\n  a\nwork_tasks: *n\n", false},
      {"tagged value kept", kHead + "notes: !!str |\n  a\n", false},
      {"block scalar of a field that must be a list", kHead + "person_roles: |\n  a\nnotes: x\n", true},
      {"mapping under an unread key", kHead + "notes:\n  a: b\n", false},
      {"unread key with a sequence", kHead + "city:\n- a\n", false},
      {"CRLF line ends", "name: Ann\r\ndate_of_birth: x\r\nnotes: |\r\n  a\r\n  b\r\nperson_id: c1\r\n", true},
      {"lone CR", kHead + "notes: |\n  a\rperson_id: c2\n", false},
      {"line separator", kHead + "notes: |\n  a\u2028person_id: c3\n", false},
      {"byte-order mark inside", kHead + "\xEF\xBB\xBFnotes: |\n  a\n", false},
      {"control character in the text", kHead + "notes: |\n  a\x01\n", false},
      {"document marker", kHead + "...\nnotes: x\n", false},
      {"complex key", kHead + "? notes\n: x\n", false},
      {"key not at the margin only", kHead + "notes x: y\n", false},
      {"nothing to leave out", kHead + "person_id: n1\n", false},
      {"required field missing, refused either way", "name: Ann\nnotes: |\n  a\n", true},
      {"invalid field elsewhere, refused either way", kHead + "age: old\nnotes: |\n  a\n", true},
  };
}

TEST(UnreadValues, EveryShapeReadsAsTheWholeFrontMatter) {
  for (const auto& s : shapes()) {
    SCOPED_TRACE(s.what);
    auto shorter = without_values(s.yaml, kUnread);
    EXPECT_EQ(shorter.has_value(), s.shortened);
    EXPECT_EQ(read_as_listed(shorter ? *shorter : s.yaml), read_as_listed(s.yaml));
  }
}

TEST(UnreadValues, LeavesOnlyTheNamedValuesOut) {
  const std::string yaml = kHead + "notes: |\n  long text\n  more\nwork_tasks: 'a\n  b'\ntitle: |\n  kept\ncity: X\n";
  auto shorter = without_values(yaml, kUnread);
  ASSERT_TRUE(shorter);
  EXPECT_EQ(*shorter, kHead + "notes: ''\nwork_tasks: ''\ntitle: |\n  kept\ncity: ''\n");
  EXPECT_FALSE(without_values(yaml, {}));
}

}  // namespace
}  // namespace mv::frontmatter
