/*
 * Exercises a record member whose text form differs from its C++ type, and the decoding of command
 * arguments through the same record machinery. Slot's spec supplies three callbacks for
 * `duration`: a YAML reader, a JSON reader and a writer. Both readers first take the member as a
 * string and then share one parser, so the accepted syntax stays the same and only the way a
 * position reaches the message differs.
 */
#include <gtest/gtest.h>

#include "core/record.h"
#include "lib/command.h"
#include "sample_records.h"

namespace mv::test {
namespace {

// A duration stored as "<n>m" in YAML and JSON alike, through the escape hatch.
struct Slot {
  std::string label;
  int minutes = 0;
  static const core::Record<Slot>& record_spec();
};

// Needs at least one character before the final `m`: "15m" gives 15, while "15" and a lone "m" are
// refused. `where` is added to the message as it stands, so a caller that adds the position itself
// passes an empty string.
core::ReadStatus set_minutes(Slot& s, const std::string& text, std::string_view where) {
  if (text.size() < 2 || text.back() != 'm')
    return std::unexpected("invalid duration `" + text + "`" + std::string(where));
  s.minutes = std::stoi(text.substr(0, text.size() - 1));
  return {};
}

const core::Record<Slot>& Slot::record_spec() {
  static const auto spec =
      core::Record<Slot>("Slot")
          .required("label", &Slot::label)
          .custom("duration",
                  core::CustomField<Slot>{[](Slot& s, const core::YamlNode& n, core::YamlCtx& c) -> core::ReadStatus {
                                            std::string text;
                                            if (auto st = core::Codec<std::string>::read(text, n, c); !st) return st;
                                            // The context adds the YAML position to the error
                                            // here, so passing one to set_minutes as well would
                                            // print it twice.
                                            if (auto st = set_minutes(s, text, ""); !st) return c.at(n, st.error());
                                            return {};
                                          },
                                          [](Slot& s, const core::JsonNode& n) -> core::ReadStatus {
                                            std::string text;
                                            if (auto st = core::Codec<std::string>::read(text, n); !st) return st;
                                            return set_minutes(s, text, core::json_position(n.mark));
                                          },
                                          [](const Slot& s) -> std::optional<core::Value> {
                                            // Zero minutes counts as absent, so the writer drops
                                            // the member, although the final `true` makes it
                                            // required on reading.
                                            if (s.minutes == 0) return std::nullopt;
                                            return core::Value(std::to_string(s.minutes) + "m");
                                          }},
                  true);
  return spec;
}

TEST(CustomField, ReadsAndWritesBothForms) {
  auto y = core::from_yaml_text<Slot>("label: a\nduration: 15m\n");
  ASSERT_TRUE(y) << y.error();
  EXPECT_EQ(y->minutes, 15);
  EXPECT_EQ(*core::to_yaml_text(*y), "label: a\nduration: 15m\n");
  EXPECT_EQ(core::to_json_value(*y).dump(), R"({"label":"a","duration":"15m"})");

  auto bad = core::from_yaml_text<Slot>("label: a\nduration: 15\n");
  ASSERT_FALSE(bad);
  // The value starts after the ten characters of `duration: `, hence column 11.
  EXPECT_EQ(bad.error(), "duration: invalid duration `15` at line 2 column 11");
  auto missing = core::from_json_text<Slot>(R"({"label":"a"})");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "missing field `duration` at line 1 column 13");
  Slot zero;
  zero.label = "z";
  EXPECT_EQ(core::to_json_value(zero).dump(), R"({"label":"z"})");
}

// Command arguments of a record type are decoded by the record's JSON reader.
TEST(CustomField, CommandArgumentsUseTheRecordReader) {
  auto ok = lib::ArgCodec<Person>::decode(nlohmann::json::parse(R"({"name":"A","date_of_birth":"x"})"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->name, "A");
  auto list = lib::ArgCodec<std::vector<Link>>::decode(nlohmann::json::parse(R"([{"name":"C"},{"active":true}])"));
  ASSERT_FALSE(list);
  // The second element fails and the whole list with it; input that is already parsed has no
  // position to report.
  EXPECT_EQ(list.error(), "missing field `name`");
  auto bad = lib::ArgCodec<Person>::decode(nlohmann::json::array());
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "invalid type: sequence, expected struct Person");
}

}  // namespace
}  // namespace mv::test
