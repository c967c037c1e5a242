/*
 * Checks that the YAML and JSON readers turn hostile or broken text into errors instead of
 * exhausting the stack or memory. The helpers build input of a chosen depth, which the tests place
 * on either side of the 128-level limit. Further tests cover alias expansion, the positions in
 * syntax errors, and a large reproducible set of random inputs run through the generic and the
 * record readers alike.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/json_node.h"
#include "core/record.h"
#include "core/value.h"
#include "sample_records.h"

namespace mv::test {
namespace {

// A depth of 2 gives `[[]]`, which is valid as YAML flow style and as JSON, so both readers can
// share it.
std::string nested_flow(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Writes `depth` nested `k:` lines, each indented two more spaces, then a `v: 1` inside the last.
// That makes depth + 1 mappings, with the mapping of level n opening on line n.
std::string nested_block_mapping(std::size_t depth) {
  std::string out;
  for (std::size_t i = 0; i < depth; ++i) out += std::string(i * 2, ' ') + "k:\n";
  out += std::string(depth * 2, ' ') + "v: 1\n";
  return out;
}

TEST(ReaderLimits, YamlNesting) {
  // 128 levels read, the 129th fails; the top collection counts as the first.
  EXPECT_TRUE(core::parse_yaml_value(nested_flow(128)));
  auto deep = core::parse_yaml_value(nested_flow(129));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error(), "recursion limit exceeded at line 1 column 129");
  auto block = core::parse_yaml_value(nested_block_mapping(140));
  ASSERT_FALSE(block);
  EXPECT_TRUE(block.error().starts_with("recursion limit exceeded at line 129 column")) << block.error();
  // An alias that would nest the copy too deep fails the same way.
  std::string alias_deep =
      "a: &a " + nested_flow(100) + "\nb: " + std::string(40, '[') + "*a" + std::string(40, ']') + "\n";
  // Neither part is too deep alone: the anchored value reaches 101 levels and the brackets around
  // the alias 41, both counting the top mapping. Together they reach 1 + 40 + 100 = 141.
  auto a = core::parse_yaml_value(alias_deep);
  ASSERT_FALSE(a);
  EXPECT_TRUE(a.error().starts_with("recursion limit exceeded")) << a.error();
}

TEST(ReaderLimits, YamlAliases) {
  auto ok = core::parse_yaml_value("a: &x [1, 2]\nb: *x\n");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(*ok->find("b"), *ok->find("a"));

  // Each level repeats the previous one ten times: far beyond 100 follows per event.
  std::string laughs = "l0: &l0 [x, x, x, x, x, x, x, x, x, x]\n";
  // With l0 holding ten scalars and eight further levels, expanding l8 in full would give 10^9 of
  // them from nine short lines.
  for (int i = 1; i < 9; ++i) {
    std::string prev = "*l" + std::to_string(i - 1);
    laughs += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [";
    for (int j = 0; j < 10; ++j) laughs += (j ? ", " : "") + prev;
    laughs += "]\n";
  }
  auto r = core::parse_yaml_value(laughs);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "repetition limit exceeded");
  // The same text fails through a record reader too, where the `l0` to `l8` keys are undeclared
  // members.
  auto p = core::from_yaml_text<Person>("name: A\ndate_of_birth: x\n" + laughs);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error(), "repetition limit exceeded");

  // The alias names a sequence that is still open, so there is no finished value to copy.
  auto self = core::parse_yaml_value("a: &a [*a]\n");
  EXPECT_FALSE(self);
}

TEST(ReaderLimits, JsonNesting) {
  EXPECT_TRUE(core::parse_json_text(nested_flow(128)));
  EXPECT_TRUE(core::parse_json_node(nested_flow(128)));
  auto generic = core::parse_json_text(nested_flow(129));
  ASSERT_FALSE(generic);
  EXPECT_EQ(generic.error(), "recursion limit exceeded");
  auto node = core::parse_json_node(nested_flow(129));
  ASSERT_FALSE(node);
  // Both JSON parsers share the limit, but only the node parser adds a position to this message.
  EXPECT_EQ(node.error(), "recursion limit exceeded at line 1 column 129");
  auto bom = core::parse_json_text("\xEF\xBB\xBF{}");
  EXPECT_FALSE(bom);
}

TEST(ReaderLimits, SyntaxErrorsCarryPositions) {
  auto unclosed = core::parse_yaml_value("a: 'open\nb: 1\n");
  ASSERT_FALSE(unclosed);
  EXPECT_NE(unclosed.error().find("line"), std::string::npos) << unclosed.error();
  auto indent = core::from_yaml_text<Person>("name: A\n  date_of_birth: x\n");
  ASSERT_FALSE(indent);
  // The indented second line continues the plain scalar `A`, so the fault is found at its colon:
  // two spaces and thirteen letters put that at column 16.
  EXPECT_EQ(indent.error(), "mapping values are not allowed in this context at line 2 column 16");
  auto json = core::from_json_text<Person>("{\"name\": }");
  ASSERT_FALSE(json);
  EXPECT_TRUE(json.error().ends_with(" at line 1 column 10")) << json.error();
}

// Random bytes and deep nesting never crash a reader: each gives a value or an error.
TEST(ReaderLimits, FuzzNeverCrashes) {
  // The seed is fixed and the output of mt19937 is set by the standard, so each run draws the same
  // numbers.
  std::mt19937 rng(20240611);
  const std::string alphabet = "{}[]:,-?&*!|>'\"#%@` \t\n\r\\abcxyz019._~";
  std::vector<std::string> inputs;
  // Each depth adds five inputs, all nested far past the limit. These ten must stay at the front
  // of the list, because the last loop checks them by index.
  for (std::size_t depth : {1000u, 10000u}) {
    inputs.emplace_back(depth, '[');
    inputs.push_back(nested_flow(depth));
    inputs.emplace_back(depth, '{');
    std::string block;
    for (std::size_t i = 0; i < depth; ++i) block += "- ";
    inputs.push_back(block + "x\n");
    std::string objs;
    for (std::size_t i = 0; i < depth; ++i) objs += "{\"a\":";
    inputs.push_back(objs + "1" + std::string(depth, '}'));
  }
  inputs.push_back(nested_block_mapping(2000));
  for (int i = 0; i < 3000; ++i) {
    std::size_t len = rng() % 200;
    std::string s;
    for (std::size_t j = 0; j < len; ++j) {
      // About one character in four is a raw byte, often invalid UTF-8; the rest come from
      // characters that mean something to the parsers. A length of 0 is possible, so empty text
      // may be covered too.
      if (rng() % 4 == 0)
        s += static_cast<char>(rng() % 256);
      else
        s += alphabet[rng() % alphabet.size()];
    }
    inputs.push_back(std::move(s));
  }
  std::size_t errors = 0;
  for (const auto& in : inputs) {
    errors += !core::parse_yaml_value(in).has_value();
    errors += !core::parse_yaml_json(in).has_value();
    errors += !core::from_yaml_text<Person>(in).has_value();
    errors += !core::from_yaml_text<Company>(in).has_value();
    errors += !core::parse_json_text(in).has_value();
    errors += !core::parse_json_node(in).has_value();
    errors += !core::from_json_text<Person>(in).has_value();
  }
  // Random text may happen to be valid, so only a nonzero total is asked for here; the loop below
  // is strict about the first ten inputs.
  EXPECT_GT(errors, 0u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_FALSE(core::parse_yaml_value(inputs[i]).has_value()) << i;
    EXPECT_FALSE(core::parse_json_text(inputs[i]).has_value()) << i;
  }
}

}  // namespace
}  // namespace mv::test
