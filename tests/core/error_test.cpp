/*
 * Pins the exact wording and JSON shape of errors, and how JSON numbers are written and refused.
 * The error tests build values through factories, from a std::error_code or from a provider's
 * reply body, then compare kind, bare text and described form. The number tests compare whole
 * refusal strings, so changing one word of a message breaks them. The tests share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/json_util.h"

namespace mv::core {
namespace {

// The described form puts a prefix for the kind before the text, while the JSON form keeps the
// bare text and names the kind in "type". nlohmann::json sorts object keys by default, which is
// why "message" comes before "type" in the dumps.
TEST(Error, DisplayAndJsonForms) {
  auto v = MavrelError::validation("Patient name cannot be empty");
  EXPECT_EQ(describe_error(v), "Validation error: Patient name cannot be empty");
  EXPECT_EQ(error_to_json(v).dump(), R"({"message":"Patient name cannot be empty","type":"ValidationError"})");

  // An API error has more to tell than one string, so its JSON "message" is itself an object; the
  // status stays a number there.
  auto a = MavrelError::api("Groq", 429, "slow down");
  EXPECT_EQ(describe_error(a), "Groq API error (429): slow down");
  EXPECT_EQ(error_to_json(a).dump(),
            R"({"message":{"message":"slow down","provider":"Groq","status":429},"type":"ApiError"})");

  // Here too "message" is an object, so the path can be read from it without parsing the described
  // text.
  auto y = MavrelError::frontmatter_invalid_yaml("/v/p.md", "missing field `name`");
  EXPECT_EQ(describe_error(y), "Invalid YAML frontmatter in /v/p.md: missing field `name`");
  EXPECT_EQ(error_to_json(y)["message"]["path"], "/v/p.md");
}

TEST(Error, FromIo) {
  std::ifstream in("/definitely/missing/file");
  // A missing file gets a kind of its own, while a refused one such as EACCES becomes a general
  // read error. The text joins the system's message and the errno value, 2 for ENOENT and 13 for
  // EACCES on Linux.
  auto nf = error_from_io(std::error_code(ENOENT, std::generic_category()));
  EXPECT_EQ(nf.kind(), ErrorKind::FileNotFound);
  EXPECT_EQ(nf.text(), "No such file or directory (os error 2)");
  auto acc = error_from_io(std::error_code(EACCES, std::generic_category()));
  EXPECT_EQ(acc.kind(), ErrorKind::FileReadError);
  EXPECT_TRUE(describe_error(acc).starts_with("Failed to read file: Permission denied (os error 13)"));
  // The same ENOENT becomes RenameError on this path, not FileNotFound: the operation decides the
  // kind here.
  auto rn = to_rename_error(std::error_code(ENOENT, std::generic_category()));
  ASSERT_FALSE(rn);
  EXPECT_EQ(rn.error().kind(), ErrorKind::RenameError);
  // A default-constructed error_code holds 0, meaning no error, so the result is a success.
  EXPECT_TRUE(to_rename_error({}).has_value());
}

TEST(Error, ApiErrorFromBody) {
  // The inner message is used only when the whole body parses as JSON and error.message is a
  // string. White space around the JSON does no harm, but trailing words make the body count as
  // plain text, which is then kept unchanged. An inner message that is present but empty still
  // wins over the body.
  struct Case {
    std::string body;
    std::string message;
  } cases[] = {
      {R"({"error":{"message":"bad key"}})", "bad key"},
      {R"({"error":"bad key"})", R"({"error":"bad key"})"},
      {R"({"error":["x"]})", R"({"error":["x"]})"},
      {R"({"error":{"message":5}})", R"({"error":{"message":5}})"},
      {"", ""},
      {R"({"error":{"message":"m"}} trailing)", R"({"error":{"message":"m"}} trailing)"},
      {" \n{\"error\":{\"message\":\"inner\"}}\n ", "inner"},
      {R"({"error":{"message":""}})", ""},
  };
  for (const auto& c : cases) {
    auto e = api_error_from_body("Anthropic", 400, c.body);
    EXPECT_EQ(e.text(), c.message) << c.body;
    EXPECT_EQ(e.status(), 400);
    EXPECT_EQ(e.origin(), "Anthropic");
  }
}

TEST(JsonUtil, NumbersAndMismatches) {
  // The added ".0" keeps a whole float recognisable as a float when the text is read back.
  EXPECT_EQ(format_double(32), "32.0");
  EXPECT_EQ(format_double(0.1), "0.1");
  EXPECT_EQ(format_double(1.5), "1.5");
  // Plain below 10^16 (a millisecond time stamp keeps its digits), exponent form beyond.
  const std::pair<double, const char*> written[] = {{0, "0.0"},
                                                    {1700000000000.0, "1700000000000.0"},
                                                    {1e15, "1000000000000000.0"},
                                                    {1e16, "1e+16"},
                                                    {0.00001, "0.00001"},
                                                    {2.5e-7, "2.5e-7"},
                                                    {-1e6, "-1000000.0"}};
  for (const auto& [v, text] : written) EXPECT_EQ(format_double(v), text) << v;
  // A number beyond 64 bits is read as a float and told in plain digits.
  EXPECT_EQ(json_to_u32(nlohmann::json::parse("100000000000000000000")).error(),
            "invalid type: floating point `100000000000000000000.0`, expected u32");
  // Told in its shortest digits, the rest of the whole part zeros: 2^64 is 18446744073709552000.
  EXPECT_EQ(json_to_u64(nlohmann::json::parse("18446744073709551616")).error(),
            "invalid type: floating point `18446744073709552000.0`, expected u64");
  // Unlike format_double, describe_double writes no exponent for small or large values: 1.25e-7 is
  // told as 0.000000125, where format_double turns 2.5e-7 into exponent form.
  const std::pair<double, const char*> told[] = {{42.0, "42.0"},
                                                 {1e3, "1000.0"},
                                                 {-1.5, "-1.5"},
                                                 {0.1, "0.1"},
                                                 {1.25e-7, "0.000000125"},
                                                 {123456.789, "123456.789"},
                                                 {-1.8446744073709552e19, "-18446744073709552000.0"}};
  for (const auto& [v, text] : told) EXPECT_EQ(describe_double(v), text) << v;
  // The digit 1, 300 zeros and ".0" make 303 characters, so a small fixed buffer would not hold
  // the result.
  EXPECT_EQ(describe_double(1e300), "1" + std::string(300, '0') + ".0");
  // An integer outside the range is an "invalid value", while a different kind of JSON value is an
  // "invalid type". 4294967296 is 2^32, one past the largest u32, and 100.0 is refused although it
  // is whole.
  EXPECT_EQ(json_to_u32(nlohmann::json(-1)).error(), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(json_to_u32(nlohmann::json(4294967296ULL)).error(), "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(json_to_u32(nlohmann::json(100.0)).error(), "invalid type: floating point `100.0`, expected u32");
  EXPECT_EQ(json_to_string(nlohmann::json(nullptr)).error(), "invalid type: null, expected a string");
  EXPECT_EQ(json_to_string(nlohmann::json(5)).error(), "invalid type: integer `5`, expected a string");
  // The other direction is allowed: an integer is accepted where a float is asked for.
  EXPECT_EQ(*json_to_f64(nlohmann::json(1)), 1.0);
  // Keys come out sorted, the empty object stays on one line, and 2.0 keeps its fraction while 1
  // gets none.
  EXPECT_EQ(dump_pretty(nlohmann::json::parse(R"({"b":[1,2.0],"a":{}})")),
            "{\n  \"a\": {},\n  \"b\": [\n    1,\n    2.0\n  ]\n}");
}

}  // namespace
}  // namespace mv::core
