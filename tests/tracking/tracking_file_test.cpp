/*
 * Checks the tracking file reader and writer from four sides: the text written back after reading,
 * the error given for refused input, the exact nesting limit, and survival of random input.
 * parse_tracking_file yields either a file value or an error text, and tracking_file_text turns
 * the value back into JSON with a fixed key order and two-space indentation. The tests share no
 * state; two small helpers build input with a chosen nesting depth.
 */
#include <gtest/gtest.h>

#include <string>

#include "modules/tracking/tracking_file.h"

namespace mv::tracking {
namespace {

// Opens all the arrays first and then closes them, so 2 gives "[[]]". The count must not be
// negative, since the cast would turn it into a huge size.
std::string nested_data(int levels) {
  return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

// An entry whose data value has `levels` levels of arrays of its own.
std::string file_with_data_depth(int levels) {
  // The text around the value adds three levels: the outer object, the `entries` array and the
  // entry object. A call with 124 therefore nests 127 deep in total.
  return R"({"entries":[{"id":"t","date":"d","kind":"k","title":"x","createdAt":0,"updatedAt":0,"data":)" +
         nested_data(levels) + "}]}";
}

TEST(TrackingFile, EmptyObjectReadsEmptyAndWritesEveryKey) {
  // White space on both sides of the document is accepted, unlike other trailing text, which
  // Refusals covers.
  auto f = parse_tracking_file(" {} \r\n");
  ASSERT_TRUE(f) << f.error();
  EXPECT_EQ(tracking_file_text(*f),
            "{\n  \"entries\": [],\n  \"medications\": [],\n  \"medicationsConfirmedAt\": null\n}");
}

TEST(TrackingFile, DefaultsUnknownKeysAndDataOrder) {
  const std::string text = R"({
  "extra": {"deep": [1, 2]},
  "entries": [
    {"id": "trk_1", "date": "2024-01-01", "kind": "note", "title": "T", "createdAt": 0,
     "updatedAt": 18446744073709551615, "unknown": null}
  ],
  "medications": [{"id": "", "name": "Paracetamol \u00e9", "other": 1}],
  "medicationsConfirmedAt": "2024-01-02"
})";
  auto f = parse_tracking_file(text);
  ASSERT_TRUE(f) << f.error();
  ASSERT_EQ(f->entries.size(), 1u);
  const auto& e = f->entries[0];
  EXPECT_FALSE(e.time);
  EXPECT_FALSE(e.report_path);
  EXPECT_EQ(e.detail, "");
  EXPECT_TRUE(e.attachments.empty());
  EXPECT_TRUE(e.data.is_null());
  // The largest 64-bit unsigned value must survive unrounded; a double could not hold it exactly.
  EXPECT_EQ(e.updated_at, 18446744073709551615ull);
  EXPECT_EQ(tracking_file_text(*f),
            "{\n"
            "  \"entries\": [\n"
            "    {\n"
            "      \"id\": \"trk_1\",\n"
            "      \"date\": \"2024-01-01\",\n"
            "      \"time\": null,\n"
            "      \"kind\": \"note\",\n"
            "      \"title\": \"T\",\n"
            "      \"detail\": \"\",\n"
            "      \"reportPath\": null,\n"
            "      \"attachments\": [],\n"
            "      \"data\": null,\n"
            "      \"createdAt\": 0,\n"
            "      \"updatedAt\": 18446744073709551615\n"
            "    }\n"
            "  ],\n"
            "  \"medications\": [\n"
            "    {\n"
            "      \"id\": \"\",\n"
            "      \"name\": \"Paracetamol \xc3\xa9\",\n"
            "      \"dose\": \"\",\n"
            "      \"purpose\": \"\",\n"
            "      \"note\": \"\"\n"
            "    }\n"
            "  ],\n"
            "  \"medicationsConfirmedAt\": \"2024-01-02\"\n"
            "}");

  // Inside `data` the rules are looser than for the entry's own keys: a repeated key keeps its
  // last value, so `z` ends as 2, where a repeated `title` is refused. An integer too big for 64
  // bits becomes a double.
  auto data =
      parse_tracking_file(R"({"entries":[{"id":"t","date":"d","kind":"k","title":"x","createdAt":0,"updatedAt":0,)"
                          R"("data":{"b":1,"a":{"z":1,"z":2},"n":-5,"f":1.5,"big":123456789012345678901}}]})");
  ASSERT_TRUE(data) << data.error();
  // Keys come out in sorted order, not in the order of the input.
  EXPECT_EQ(data->entries[0].data.dump(), R"({"a":{"z":2},"b":1,"big":1.2345678901234568e+20,"f":1.5,"n":-5})");
}

TEST(TrackingFile, Refusals) {
  // Holds the six required fields without braces, so that a case can append one more key and fail
  // for that key alone.
  const std::string base = R"("id":"t","date":"d","kind":"k","title":"x","createdAt":0,"updatedAt":0)";
  struct Case {
    const char* name;
    std::string text;
    const char* message_start;
  };
  // The time stamp cases differ in how the number is read. -1 is an integer out of range, hence
  // "invalid value", while 1e3 and 18446744073709551616, one above the 64-bit maximum, are read as
  // floating point, hence "invalid type".
  const Case cases[] = {
      {"empty", "", "EOF while parsing a value"},
      {"blank", " \n ", "EOF while parsing a value"},
      {"byte-order mark", "\xEF\xBB\xBF{}", "expected value"},
      {"trailing text", "{} x", "trailing characters"},
      {"not an object", "[]", "invalid type: sequence, expected struct TrackingFile"},
      {"entries null", R"({"entries":null})", "invalid type: null, expected a sequence"},
      {"medications null", R"({"medications":null})", "invalid type: null, expected a sequence"},
      {"entry not an object", R"({"entries":[5]})", "invalid type: integer `5`, expected struct TrackingEntry"},
      {"missing title", R"({"entries":[{"id":"t","date":"d","kind":"k","createdAt":0,"updatedAt":0}]})",
       "missing field `title`"},
      {"snake case key", R"({"entries":[{"id":"t","date":"d","kind":"k","title":"x","created_at":0,"updatedAt":0}]})",
       "missing field `createdAt`"},
      {"detail null", R"({"entries":[{)" + base + R"(,"detail":null}]})", "invalid type: null, expected a string"},
      {"attachments null", R"({"entries":[{)" + base + R"(,"attachments":null}]})", "invalid type: null"},
      {"repeated key", R"({"entries":[{)" + base + R"(,"title":"again"}]})", "duplicate field `title`"},
      {"repeated top key", R"({"entries":[],"entries":[]})", "duplicate field `entries`"},
      {"negative time stamp",
       R"({"entries":[{"id":"t","date":"d","kind":"k","title":"x","createdAt":-1,"updatedAt":0}]})",
       "invalid value: integer `-1`, expected u64"},
      {"fraction", R"({"entries":[{"id":"t","date":"d","kind":"k","title":"x","createdAt":1.5,"updatedAt":0}]})",
       "invalid type: floating point `1.5`, expected u64"},
      {"exponent", R"({"entries":[{"id":"t","date":"d","kind":"k","title":"x","createdAt":1e3,"updatedAt":0}]})",
       "invalid type: floating point"},
      {"too large",
       R"({"entries":[{"id":"t","date":"d","kind":"k","title":"x","createdAt":18446744073709551616,"updatedAt":0}]})",
       "invalid type: floating point"},
      {"medication without name", R"({"medications":[{"id":"m"}]})", "missing field `name`"},
      {"trailing comma", R"({"entries":[],})", "trailing comma"},
      {"bad escape", R"({"x":"\q"})", "invalid escape"},
      {"lone surrogate", R"({"x":"\ud800"})", "lone leading surrogate"},
      {"raw control character", "{\"x\":\"a\tb\"}", "control character"},
      {"unclosed", R"({"entries":[)", "EOF while parsing a list"},
      {"data too deep", file_with_data_depth(125), "recursion limit exceeded"},
  };
  for (const auto& c : cases) {
    auto f = parse_tracking_file(c.text);
    // Must stop the test when a text is accepted, because the lines below read the error, which
    // exists only after a refusal.
    ASSERT_FALSE(f) << c.name;
    // Compares just the start, since the message goes on with its position, which is checked
    // separately.
    EXPECT_TRUE(f.error().starts_with(c.message_start)) << c.name << ": " << f.error();
    EXPECT_NE(f.error().find(" at line "), std::string::npos) << c.name << ": " << f.error();
  }
  // Pins the other side of the limit: 127 levels in total pass, while the case with 125, 128 in
  // total, is refused.
  EXPECT_TRUE(parse_tracking_file(file_with_data_depth(124)));
  // Lines and columns count from 1. On the third line four spaces, the brace, "id", the colon and
  // a space fill columns 1 to 11, so the 5 stands at column 12.
  auto at = parse_tracking_file("{\n  \"entries\": [\n    {\"id\": 5}\n  ]\n}");
  ASSERT_FALSE(at);
  EXPECT_EQ(at.error(), "invalid type: integer `5`, expected a string at line 3 column 12");
}

// Passes when every call returns, whatever the result. The input of 100000 opening brackets goes
// far beyond the accepted depth, so it must end in an error rather than exhaust the stack.
TEST(TrackingFile, FuzzedTextsNeverCrash) {
  const std::string pieces[] = {"{",           "}",        "[",      "]",     ",",           ":",
                                "\"entries\"", "\"data\"", "\"id\"", "\"x\"", "0",           "-1",
                                "1.5e3",       "null",     "true",   " ",     "\"\\u00e9\"", "\"\\ud83d\\ude00\""};
  // A fixed seed gives the same texts on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps around by definition.
  std::uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int iter = 0; iter < 50000; ++iter) {
    std::string text;
    const int n = static_cast<int>(next() % 16);
    for (int i = 0; i < n; ++i) text += pieces[next() % std::size(pieces)];
    (void)parse_tracking_file(text);
  }
  (void)parse_tracking_file(std::string(100000, '['));
  (void)parse_tracking_file("{\"entries\":[{\"data\":" + std::string(100000, '{'));
}

}  // namespace
}  // namespace mv::tracking
