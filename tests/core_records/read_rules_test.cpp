/*
 * Pins down how float members are converted and how two record-wide options change the handling of
 * unsuitable input. Gauge treats a YAML null as an absent member, while LooseGauge lets JSON of
 * the wrong kind leave members at their initial values. Each test feeds a table of texts through a
 * reader and compares the resulting struct or the start of the error.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"

namespace mv::test {
namespace {

// Single-precision numbers, and a reading that lets members of another kind fall back.
struct Gauge {
  float level = 1.5f;
  std::optional<float> peak;
  std::vector<std::string> tags;
  // The spec is a function-local static, built on the first call and returned by reference from
  // then on.
  static const core::Record<Gauge>& record_spec() {
    static const auto spec = core::Record<Gauge>("Gauge", core::Absent::Omit)
                                 .field("level", &Gauge::level)
                                 .field("peak", &Gauge::peak)
                                 .field("tags", &Gauge::tags)
                                 .yaml_null_as_absent();
    return spec;
  }
};
// The initial values matter here, because they are what a reader leaves behind when a member does
// not fit.
struct LooseGauge {
  float level = 1.5f;
  std::string name = "none";
  static const core::Record<LooseGauge>& record_spec() {
    static const auto spec = core::Record<LooseGauge>("LooseGauge")
                                 .field("level", &LooseGauge::level)
                                 .field("name", &LooseGauge::name)
                                 .json_lenient();
    return spec;
  }
};

// Hexadecimal 0x10 reads as 16, and 1e60, beyond the range of a float, becomes infinity instead of
// an error. A null `tags` leaves the list empty, but a quoted '2' stays a string and is refused.
TEST(RecordReadRules, SinglePrecisionNumbersAndNullLists) {
  struct Case {
    const char* yaml;
    float level;
    std::optional<float> peak;
    const char* error;  // the message's start, or empty when the text reads
  } cases[] = {
      {"level: 0.1\npeak: .inf\n", 0.1f, std::numeric_limits<float>::infinity(), ""},
      {"level: 0x10\n", 16.0f, std::nullopt, ""},
      {"level: 1e60\n", std::numeric_limits<float>::infinity(), std::nullopt, ""},
      {"tags: ~\n", 1.5f, std::nullopt, ""},
      {"level: '2'\n", 0, std::nullopt, "level: invalid type: string \"2\", expected f32"},
      {"level: [1]\n", 0, std::nullopt, "level: invalid type: sequence, expected f32"},
  };
  for (const auto& c : cases) {
    auto g = core::from_yaml_text<Gauge>(c.yaml);
    // Rows with an error stop here, so their `level` of 0 is never compared.
    if (*c.error) {
      ASSERT_FALSE(g) << c.yaml;
      EXPECT_TRUE(g.error().starts_with(c.error)) << c.yaml << " → " << g.error();
      continue;
    }
    ASSERT_TRUE(g) << c.yaml << " → " << g.error();
    EXPECT_EQ(g->level, c.level) << c.yaml;
    EXPECT_EQ(g->peak, c.peak) << c.yaml;
    EXPECT_TRUE(g->tags.empty());
  }
  auto j = core::from_json_text<Gauge>(R"({"level": true})");
  ASSERT_FALSE(j);
  EXPECT_TRUE(j.error().starts_with("invalid type: boolean `true`, expected f32")) << j.error();
}

// Each member falls back on its own: a bad `level` keeps 1.5 while `name` is still read. An array
// is not matched to members by position, so `[4, "a"]` changes neither of them.
TEST(RecordReadRules, LenientMembersKeepTheirInitialValues) {
  struct Case {
    const char* json;
    float level;
    const char* name;
  } cases[] = {
      {R"({"level": 2, "name": "a"})", 2.0f, "a"},
      {R"({"level": "high", "name": "a"})", 1.5f, "a"},
      {R"({"level": 3, "name": null})", 3.0f, "none"},
      {R"([4, "a"])", 1.5f, "none"},
      {R"("text")", 1.5f, "none"},
  };
  for (const auto& c : cases) {
    auto g = core::from_json_text<LooseGauge>(c.json);
    ASSERT_TRUE(g) << c.json << " → " << g.error();
    EXPECT_EQ(g->level, c.level) << c.json;
    EXPECT_EQ(g->name, c.name) << c.json;
  }
}

}  // namespace
}  // namespace mv::test
