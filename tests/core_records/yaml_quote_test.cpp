/*
 * Pins how texts and other values are written as YAML and that the written form can be read again.
 * One test compares the exact output of yaml_quote_text, the next sends awkward texts through
 * emit_yaml and parse_yaml_value, and the last two cover numbers, empty collections and the
 * conversions between YAML values and JSON. The tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include "core/value.h"
#include "core/yaml_emit.h"

namespace mv::core {
namespace {

TEST(YamlQuote, TextsAsTheWriterWritesThem) {
  struct Case {
    std::string text;
    std::string yaml;
  };
  // Quotes are expected where the bare text would read as something else: "12" as a number, "#
  // heading" as a comment, "a #b" as just "a". A quote inside a word, as in "it's", needs none.
  // For texts of several lines the final line break decides the header, "|" when there is one and
  // "|-" when not, and the expected block itself ends without a line break.
  const Case cases[] = {
      {"", "''"},
      {"null", "'null'"},
      {"Null", "'Null'"},
      {"NULL", "'NULL'"},
      {"~", "'~'"},
      {"true", "'true'"},
      {"False", "'False'"},
      {"12", "'12'"},
      {"1.5", "'1.5'"},
      {"-3", "'-3'"},
      {"0x1F", "'0x1F'"},
      {".inf", "'.inf'"},
      {"0612345678", "'0612345678'"},
      {"+0612345678", "'+0612345678'"},
      {"yes", "yes"},
      {"Jan de Vries", "Jan de Vries"},
      {"2020-01-01", "2020-01-01"},
      {"Consult: follow-up", "'Consult: follow-up'"},
      {"- item", "'- item'"},
      {"# heading", "'# heading'"},
      {"*star", "'*star'"},
      {"a #b", "'a #b'"},
      {" lead", "' lead'"},
      {"trail ", "'trail '"},
      {"it's", "it's"},
      {"line 1\nline 2", "|-\n  line 1\n  line 2"},
      {"line 1\nline 2\n", "|\n  line 1\n  line 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(yaml_quote_text(c.text), c.yaml) << c.text;
  // Bytes that are not UTF-8 cannot stand in YAML; they become U+FFFD instead of vanishing.
  EXPECT_EQ(yaml_quote_text("ab\xFF"), "ab\xEF\xBF\xBD");
}

// Every text the writer writes reads back as the same text, as a value and as a key.
TEST(YamlQuote, EveryWrittenTextReadsBack) {
  std::vector<std::string> texts = {
      "",
      "null",
      "~",
      "true",
      "TRUE",
      "12",
      "1.5",
      "1e5",
      "0612345678",
      "-012",
      ".nan",
      "-.inf",
      "0o17",
      "0b101",
      "a: b",
      "a:b",
      "- x",
      "-x",
      "? q",
      "[a]",
      "{a}",
      "&anchor",
      "*alias",
      "!tag",
      "|pipe",
      ">fold",
      "%pct",
      "@at",
      "`tick",
      "'single'",
      "\"double\"",
      " lead",
      "trail ",
      "a #b",
      "a# b",
      "#",
      "---",
      "...",
      "--- x",
      "é ü 日本",
      "tab\there",
      "multi\nline",
      "multi\nline\n",
      "\nlead break",
      "trail break\n\n",
      "  indented\nblock",
      "a \nb",
      "cr\rhere",
      "nul\x01",
      "x\n  y",
      "<<",
      "=",
      "1_000",
      "0x",
      "+",
      "-",
      ".",
      "1.",
      ".5",
      "+.inf",
      "inf",
      "NaN",
  };
  for (const auto& t : texts) {
    // The text serves as key, value and list item, because YAML ends a plain text at different
    // characters in each place. None of the texts is "list", so the two keys cannot collide;
    // parse_yaml_value would refuse a repeated key.
    Value m = Value::mapping();
    m.append(Value(t), Value(t));
    m.append(Value("list"), Value(Value::Sequence{Value(t)}));
    auto y = emit_yaml(m);
    ASSERT_TRUE(y) << t;
    auto back = parse_yaml_value(*y);
    ASSERT_TRUE(back) << t << "\n" << *y << "\n" << back.error();
    EXPECT_EQ(*back, m) << "text: [" << t << "]\n" << *y;
  }
}

TEST(YamlEmit, ScalarsAndCollections) {
  Value m = Value::mapping();
  // The double 32.0 is written with its ".0" and the integer -7 without, so the text keeps the two
  // kinds of number apart.
  m.append(Value("hours"), Value(32.0));
  m.append(Value("half"), Value(0.5));
  m.append(Value("nan"), Value(std::numeric_limits<double>::quiet_NaN()));
  m.append(Value("inf"), Value(std::numeric_limits<double>::infinity()));
  m.append(Value("ninf"), Value(-std::numeric_limits<double>::infinity()));
  m.append(Value("n"), Value(-7));
  m.append(Value("none"), Value());
  m.append(Value("empty"), Value::sequence());
  m.append(Value("emptymap"), Value::mapping());
  m.append(Value("yes"), Value(true));
  EXPECT_EQ(
      *emit_yaml(m),
      "hours: 32.0\nhalf: 0.5\nnan: .nan\ninf: .inf\nninf: -.inf\nn: -7\nnone: null\nempty: []\nemptymap: {}\nyes: "
      "true\n");
  auto back = parse_yaml_value(*emit_yaml(m));
  ASSERT_TRUE(back);
  // The mapping holds a NaN, so this passes only because Value counts two NaNs as equal, unlike ==
  // on plain doubles.
  EXPECT_EQ(*back, m);
}

}  // namespace
}  // namespace mv::core

namespace mv::core {
namespace {

TEST(GenericValues, YamlAsJsonAndBack) {
  // The general JSON value of a front matter: keys sorted, a repeated key keeps its last value.
  auto j = parse_yaml_json("z: 1\na: [x, 2, 1.5, ~, true]\nz: 3\n1: one\n");
  ASSERT_TRUE(j) << j.error();
  // The number key 1 has become the text "1", which sorts before "a", and the second z has
  // replaced the first.
  EXPECT_EQ(j->dump(), R"({"1":"one","a":["x",2,1.5,null,true],"z":3})");
  // The general YAML value refuses the repeat.
  auto v = parse_yaml_value("z: 1\nz: 3\n");
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error(), "duplicate entry with key \"z\"");
  // A mapping becomes an ordered object in its own order, and back.
  auto m = parse_yaml_value("b: 1\na: {d: 2, c: 3}\n");
  ASSERT_TRUE(m);
  EXPECT_EQ(value_to_ordered_json(*m).dump(), R"({"b":1,"a":{"d":2,"c":3}})");
  // The general JSON object sorts at both levels, so "a" comes before "b" and "c" before "d"; the
  // ordered one above keeps the order of the text.
  EXPECT_EQ(value_to_json(*m).dump(), R"({"a":{"c":3,"d":2},"b":1})");
  EXPECT_EQ(value_from_json(value_to_ordered_json(*m)), *m);
  // Empty text gives an error, not a null value.
  EXPECT_FALSE(parse_yaml_value("").has_value());
}

}  // namespace
}  // namespace mv::core
