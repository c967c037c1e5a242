/*
 * Checks the steps that work on data in memory: reading a transcription reply, finding an audio
 * length, planning chunks, merging their transcripts and decoding base64. The cases share no state
 * and need no files or order. Several run a table of inputs through one function and print the
 * input when a row fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "modules/transcription/base64.h"
#include "modules/transcription/chunker.h"
#include "modules/transcription/verbose_json.h"

namespace tr = mv::transcription;
using mv::core::ErrorKind;

namespace {
// A failure is recorded without stopping the test, because an ASSERT cannot be used in a function
// that returns a value. The empty result avoids reading a value that is not there.
tr::TranscriptionResult parse_ok(const std::string& body) {
  auto r = tr::parse_verbose_json_transcript(body);
  EXPECT_TRUE(r.has_value()) << body;
  return r ? *r : tr::TranscriptionResult{};
}
}  // namespace

TEST(VerboseJson, TextIsRequiredAsAString) {
  // These are all well-formed JSON, so they fail for lacking a string under "text"; broken JSON
  // gets a different error kind further down.
  for (const char* body : {R"({"text":null})", R"({"text":5})", R"({"segments":[]})", R"(["text"])"}) {
    auto r = tr::parse_verbose_json_transcript(body);
    ASSERT_FALSE(r.has_value()) << body;
    EXPECT_EQ(r.error().kind(), ErrorKind::TranscriptionError);
    EXPECT_EQ(r.error().text(), "Transcription response did not contain 'text' field.");
  }
  auto bad = tr::parse_verbose_json_transcript("not json");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind(), ErrorKind::ParseError);
  EXPECT_TRUE(bad.error().text().starts_with("Failed to parse JSON: "));
}

TEST(VerboseJson, SegmentsKeepTextTrimTheirsAndPickSpeakers) {
  auto r = parse_ok(R"({"text":"  hi  ","segments":[
    {"start":0,"end":1,"text":"  hi  ","speaker_id":"A","speaker":"B"},
    {"start":"2","end":3.5,"speaker_id":"  ","speaker":"B"},
    {"start":1,"end":2,"speaker_id":7,"speaker":" C "},
    42]})");
  EXPECT_EQ(r.text, "  hi  ");
  // Even the bare 42 yields a segment, with empty text, so positions match the reply's array.
  ASSERT_EQ(r.segments.size(), 4u);
  EXPECT_EQ(r.segments[0].text, "hi");
  EXPECT_EQ(r.segments[0].speaker, "A");
  EXPECT_EQ(r.segments[0].end, 1.0);
  EXPECT_EQ(r.segments[1].start, 0.0);  // a string is no number
  // The blank speaker_id was found first and settles the matter: it means no speaker, and "B" is
  // not consulted.
  EXPECT_FALSE(r.segments[1].speaker.has_value());
  // A number is no usable speaker_id, so the speaker field is used instead, with its spaces kept.
  EXPECT_EQ(r.segments[2].speaker, " C ");
  EXPECT_EQ(r.segments[3].text, "");
}

TEST(VerboseJson, WordsAreJoinedPerSpeakerOnlyWhenLabelled) {
  auto r = parse_ok(R"({"text":"t","segments":[],"words":[
    {"word":"one","start":0.0,"end":0.4,"speaker_id":"A"},
    {"word":"  ","start":0.4,"end":0.45,"speaker_id":"B"},
    {"word":"two","start":0.5,"end":0.9,"speaker_id":"A"},
    {"word":"three","start":1.0,"end":1.2,"speaker_id":"B"}]})");
  // The blank word from B is dropped before grouping; otherwise it would split A's two words into
  // separate segments.
  ASSERT_EQ(r.segments.size(), 2u);
  EXPECT_EQ(r.segments[0].text, "one two");
  EXPECT_EQ(r.segments[0].start, 0.0);
  EXPECT_EQ(r.segments[0].end, 0.9);
  EXPECT_EQ(r.segments[1].text, "three");

  auto unlabelled = parse_ok(R"({"text":"t","words":[{"word":"a"},{"word":"b"}]})");
  EXPECT_TRUE(unlabelled.segments.empty());

  auto mixed = parse_ok(
      R"({"text":"t","words":[{"word":"a","speaker_id":"A"},{"word":"b"},{"word":"c"},{"word":"d","speaker_id":"A"}]})");
  // The unlabelled words form a group of their own, and the second A is not joined to the first
  // across it.
  ASSERT_EQ(mixed.segments.size(), 3u);
  EXPECT_EQ(mixed.segments[1].text, "b c");
}

TEST(VerboseJson, JsonFormAlwaysCarriesSpeakerAndNullsNonFiniteTimes) {
  tr::TranscriptionResult r{"x", {{0.5, std::numeric_limits<double>::infinity(), std::nullopt, "a"}}};
  // The reply's object, whose keys are sorted.
  nlohmann::json j(mv::core::to_json_value(r));
  // JSON has no infinity, so the end time becomes null. An absent speaker is written as null and
  // its key is kept.
  EXPECT_EQ(j.dump(), R"({"segments":[{"end":null,"speaker":null,"start":0.5,"text":"a"}],"text":"x"})");
}

TEST(Chunker, DurationLine) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  } cases[] = {
      {"  Duration: 00:01:23.45, start: 0.000000, bitrate: 64 kb/s", 83.45},
      {"Duration: N/A, start: 0.000000, bitrate: N/A", std::nullopt},
      {"Duration: 01:00:00", 3600.0},
      {"Duration: 00:01", std::nullopt},
      {"Duration: 00: 01:02", std::nullopt},
      {"no duration here", std::nullopt},
      {"Duration: +1:00:1e1,", 3610.0},
  };
  // Three parts are required: 00:01:23.45 is 60 + 23.45 = 83.45 seconds. Numbers may carry a sign
  // or exponent, so +1:00:1e1 is 3600 + 10, but a space after a colon is refused.
  for (const auto& c : cases) {
    auto d = tr::parse_ffmpeg_duration(c.text);
    ASSERT_EQ(d.has_value(), c.seconds.has_value()) << c.text;
    if (d) {
      EXPECT_NEAR(*d, *c.seconds, 1e-9) << c.text;
    }
  }
}

TEST(Chunker, ChunkArithmetic) {
  // At this size and length, 15 MiB would hold 375 s of audio; the planned 337.5 s is nine tenths
  // of that. 1000 / 337.5 is about 2.96, rounded up to 3 chunks.
  auto p = tr::plan_chunks(41943040, 1000, 15);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->chunk_secs, 337.5);
  EXPECT_EQ(p->count, 3u);
  auto q = tr::plan_chunks(32000044, 1000, 15);
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(q->count, 3u);
  EXPECT_EQ(tr::plan_chunks(100, 10, 0).error(), "Computed chunk duration is non-positive");
  // Both the size and the limit are bad here, and the empty file is the one reported.
  EXPECT_EQ(tr::plan_chunks(0, 10, -1).error(), "Input file is empty");
  EXPECT_EQ(tr::plan_chunks(100, 0, 1).error(), "Input file reports zero duration");
}

TEST(Chunker, MergeShiftsByCutPositionAndKeepsEmptyTexts) {
  std::vector<tr::TranscriptionResult> rs{
      {"a", {{0, 10, "A", "x"}, {10, 19.5, std::nullopt, "y"}}},
      {"", {}},  // a chunk with no speech
      {"b", {{0, 4, std::nullopt, "z"}}},
  };
  // The shift is the chunk's cut position and not the end of the previous speech: the third
  // chunk's 0 to 4 becomes 60 to 64.
  auto m = tr::merge_chunk_transcripts(rs, {0, 30, 60});
  // The empty middle text still gets its separators, which gives four line feeds in a row.
  EXPECT_EQ(m.text, "a\n\n\n\nb");
  ASSERT_EQ(m.segments.size(), 3u);
  EXPECT_EQ(m.segments[1].end, 19.5);
  EXPECT_EQ(m.segments[2].start, 60.0);
  EXPECT_EQ(m.segments[2].end, 64.0);
  EXPECT_EQ(m.segments[0].speaker, "A");
}

TEST(Base64, StrictDecoding) {
  struct Case {
    std::string in;
    std::string out_or_error;
    bool ok;
  } cases[] = {
      {"", "", true},
      {"aGVsbG8=", "hello", true},
      {"aGVs\nbG8=", "Invalid symbol 10, offset 4.", false},
      {"aGVsbG8", "Invalid padding", false},
      {"aGVsb", "Invalid input length: 5", false},
      {"aGVsbG9=", "Invalid last symbol 57, offset 6.", false},
      {"aG-s", "Invalid symbol 45, offset 2.", false},
      {"aGVsbG8==", "Invalid padding", false},
      {"aG=s", "Invalid symbol 61, offset 2.", false},
  };
  for (const auto& c : cases) {
    auto r = tr::base64_decode_strict(c.in);
    // In "aGVsbG9=" the symbol 9 stands for 61, binary 111101. Its two lowest bits do not fit in
    // the last byte and must be zero, as they are in 8, which stands for 60.
    ASSERT_EQ(r.has_value(), c.ok) << c.in;
    EXPECT_EQ(c.ok ? *r : r.error(), c.out_or_error) << c.in;
  }
  EXPECT_EQ(tr::base64_encode("hello"), "aGVsbG8=");
  // The explicit length keeps the leading NUL, so the round trip covers zero and high bytes.
  EXPECT_EQ(*tr::base64_decode_strict(tr::base64_encode(std::string("\0\xff\x10", 3))), std::string("\0\xff\x10", 3));
}
