/*
 * Runs recordings through the whole transcription path, from the input file over ffmpeg to the
 * upload and the merged result. A logging wrapper around ffmpeg records the arguments of every
 * run, and a local fake speech service records every upload, so the tests can check what was run
 * and sent as well as what came back. A small file in a supported format goes straight to the
 * service; others are converted or cut in a temporary work folder that must be gone afterwards.
 * The later tests call the duration probe, the WAV header reader and the chunk cutter directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>

#include "audio_test_support.h"
#include "fake_stt.h"
#include "modules/transcription/chunker.h"
#include "modules/transcription/pipeline.h"

namespace fs = std::filesystem;
namespace tr = mv::transcription;
using mv::core::ErrorKind;
using mv::test::FakeStt;
using mv::test::LoggingFfmpeg;
using mv::test::TempDir;
using mv::test::Upload;

namespace {

// Builds a reply with one segment from 0 to `end` seconds. The text is pasted into the JSON
// without escaping, so it must not hold quotes or backslashes.
std::string segments_reply(const std::string& text, double end) {
  return R"({"text":")" + text + R"(","segments":[{"start":0.0,"end":)" + std::to_string(end) + R"(,"text":")" + text +
         R"("}]})";
}

// Returns the bare names in one folder, not its subfolders. They are sorted because a directory
// iterator gives them in no fixed order.
std::vector<fs::path> listing(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(Pipeline, SupportedFileWithinTheLimitIsSentAsItIsWithoutFfmpeg) {
  TempDir dir;
  LoggingFfmpeg ff(dir);
  // The upper-case extension checks that the format is recognised without regard to case.
  auto talk = mv::test::make_tone(dir / "in/Talk.MP3", 1.0);
  FakeStt stt("/openai/v1/audio/transcriptions", [](const Upload&, std::size_t) {
    return std::pair{200, segments_reply("hello", 1.0)};
  });
  tr::CloudSttClientCell cell;
  // The second member replaces Groq's own address, so the upload reaches the fake server.
  tr::ProviderContext ctx{&cell, stt.base()};
  auto r = tr::transcribe_audio_file(tr::Ffmpeg(ff.program()), ctx, "GROQ", "whisper-large-v3", "gsk_key",
                                     talk.string(), 25, std::nullopt);
  ASSERT_TRUE(r.has_value()) << mv::core::describe_error(r.error());
  EXPECT_EQ(r->text, "hello");
  // An empty log proves that neither a conversion nor a duration probe took place.
  EXPECT_TRUE(ff.runs().empty());
  auto ups = stt.uploads();
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].authorization, "Bearer gsk_key");
  // Exactly three fields: for Groq no language is sent, unlike the cloud request in the next test,
  // which has four.
  ASSERT_EQ(ups[0].fields.size(), 3u);
  EXPECT_EQ(ups[0].fields[0].name, "file");
  EXPECT_EQ(ups[0].fields[0].filename, "Talk.MP3");
  EXPECT_EQ(ups[0].fields[0].content_type, "application/octet-stream");
  EXPECT_EQ(ups[0].fields[0].content, mv::test::read_file(talk));
  EXPECT_EQ(ups[0].fields[1].name, "model");
  EXPECT_EQ(ups[0].fields[1].content, "whisper-large-v3");
  EXPECT_EQ(ups[0].fields[2].name, "response_format");
  EXPECT_EQ(ups[0].fields[2].content, "verbose_json");
  // No converted copy or chunk may be left beside the input.
  EXPECT_EQ(listing(talk.parent_path()), std::vector<fs::path>{"Talk.MP3"});
}

TEST(Pipeline, ConvertsChunksAndMergesContinuousTimestamps) {
  TempDir dir;
  LoggingFfmpeg ff(dir);
  // 6 s of 16 kHz mono 16-bit PCM in M4A: converted to WAV (192 044 bytes), which a limit of
  // 0.08 MB cuts into 3 chunks of about 2.36 s.
  auto input = mv::test::make_tone(dir / "in/Meeting.m4a", 6.0);
  FakeStt stt("/v1/audio/transcriptions", [](const Upload& up, std::size_t i) {
    // The index counts uploads from zero, so 1 is the second chunk.
    if (i == 1) return std::pair{200, std::string(R"({"text":"","segments":[]})")};  // no speech in chunk 2
    // Each chunk answers with its own file name, so the merged text shows which chunk every part
    // came from and in what order.
    return std::pair{200, segments_reply(up.field("file")->filename, 1.5)};
  });
  tr::CloudSttClientCell cell;
  tr::ProviderContext ctx{&cell};
  auto r = tr::transcribe_audio_file(tr::Ffmpeg(ff.program()), ctx, "mavrel-cloud", "stt-1", "key", input.string(),
                                     0.08, stt.base() + "/v1/");
  ASSERT_TRUE(r.has_value()) << mv::core::describe_error(r.error());

  auto runs = ff.runs();
  ASSERT_GE(runs.size(), 2u);
  // Conversion into a private work folder, then the cut into three chunks: the converted WAV's length is read
  // from its header, without a decoding probe.
  const auto& conv = runs[0];
  // This must hold before the output path is taken from conv[9], the last of the ten arguments.
  ASSERT_EQ(conv.size(), 10u);
  fs::path norm = conv[9];
  EXPECT_EQ(norm.filename(), "Meeting_norm.wav");
  EXPECT_TRUE(norm.parent_path().filename().string().starts_with("mavrel_work_"));
  EXPECT_EQ(conv, (std::vector<std::string>{"-i", input.string(), "-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le", "-y",
                                            norm.string()}));
  // One run cuts all three chunks, at every multiple of the chunk length.
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_EQ(runs[1].size(), 14u);
  double chunk = std::stod(runs[1][5]);
  // The chunk length is the share of the duration that fits the limit, with a tenth held back:
  // 83886.08 bytes of 192044 is 0.4368, times 6 s is 2.62 s, times 0.9 is about 2.36 s. Cuts at
  // 2.36 s and 4.72 s then give three chunks.
  EXPECT_NEAR(chunk, 0.08 * 1024 * 1024 * 6.0 * 0.9 / 192044.0, 0.01);
  // The length has been checked as a number, so a fixed word takes its place and the rest can be
  // compared as exact text.
  runs[1][5] = "length";
  auto pattern = (norm.parent_path() / "Meeting_norm_chunk_%d.wav").string();
  EXPECT_EQ(runs[1], (std::vector<std::string>{"-i", norm.string(), "-f", "segment", "-segment_time", "length",
                                               "-segment_start_number", "1", "-reset_timestamps", "1", "-c", "copy",
                                               "-y", pattern}));

  auto ups = stt.uploads();
  ASSERT_EQ(ups.size(), 3u);
  EXPECT_EQ(ups[0].path, "/v1/audio/transcriptions");
  ASSERT_EQ(ups[0].fields.size(), 4u);
  EXPECT_EQ(ups[0].fields[2].name, "language");
  EXPECT_EQ(ups[0].fields[2].content, "nl");
  EXPECT_EQ(ups[2].fields[0].filename, "Meeting_norm_chunk_3.wav");
  // Each chunk is a real WAV cut from the converted file.
  EXPECT_EQ(ups[1].fields[0].content.substr(0, 4), "RIFF");

  // An empty chunk keeps its place in the text: the blank lines before and after it give four line
  // breaks in a row.
  EXPECT_EQ(r->text, "Meeting_norm_chunk_1.wav\n\n\n\nMeeting_norm_chunk_3.wav");
  // The silent chunk adds no segment, so index 1 below belongs to the third chunk.
  ASSERT_EQ(r->segments.size(), 2u);
  EXPECT_DOUBLE_EQ(r->segments[0].start, 0.0);
  // The third chunk's timestamps start where it was cut, also after a chunk without speech.
  EXPECT_NEAR(r->segments[1].start, 2 * chunk, 0.001);
  // The service counts from the start of each chunk, so the offset is added to both ends: about
  // 4.72 + 1.5 = 6.22 s.
  EXPECT_NEAR(r->segments[1].end, 2 * chunk + 1.5, 0.001);

  // Nothing is left beside the input nor in the temporary folder.
  EXPECT_EQ(listing(input.parent_path()), std::vector<fs::path>{"Meeting.m4a"});
  // The work folder holds both the converted file and the chunks, so its absence covers them all.
  EXPECT_FALSE(fs::exists(norm.parent_path()));
}

TEST(Pipeline, NeverTouchesTheUsersOwnFilesBesideTheInput) {
  TempDir dir;
  LoggingFfmpeg ff(dir);
  auto input = mv::test::make_tone(dir / "in/Talk.m4a", 1.0);
  // This is the very name the converter gives its output for Talk.m4a. Writing that output beside
  // the input would overwrite the user's file.
  std::ofstream(dir / "in/Talk_norm.wav") << "mine";
  FakeStt stt("/openai/v1/audio/transcriptions", [](const Upload&, std::size_t) {
    return std::pair{200, std::string(R"({"text":"ok"})")};
  });
  tr::CloudSttClientCell cell;
  tr::ProviderContext ctx{&cell, stt.base()};
  auto r = tr::transcribe_audio_file(tr::Ffmpeg(ff.program()), ctx, "groq", "m", "k", input.string(), 25, std::nullopt);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(mv::test::read_file(dir / "in/Talk_norm.wav"), "mine");
}

TEST(Pipeline, ChunkFailureDeletesEveryChunkAndLogsItsNumber) {
  TempDir dir;
  LoggingFfmpeg ff(dir);
  // A WAV needs no conversion, so this input is only cut, by the same small limit as above.
  auto input = mv::test::make_tone(dir / "in/Long.wav", 6.0);
  FakeStt stt("/openai/v1/audio/transcriptions", [](const Upload&, std::size_t i) {
    // The first chunk succeeds and the second fails, so the error arises halfway, when all the
    // chunk files already exist.
    if (i == 1) return std::pair{401, std::string(R"({"error":{"message":"bad key"}})")};
    return std::pair{200, std::string(R"({"text":"ok"})")};
  });
  tr::CloudSttClientCell cell;
  tr::ProviderContext ctx{&cell, stt.base()};
  // The capture is ended right after the call and before the first ASSERT, so an early return
  // cannot leave stderr redirected.
  testing::internal::CaptureStderr();
  auto r =
      tr::transcribe_audio_file(tr::Ffmpeg(ff.program()), ctx, "groq", "m", "k", input.string(), 0.08, std::nullopt);
  auto err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), ErrorKind::ApiError);
  EXPECT_EQ(r.error().origin(), "Groq");
  EXPECT_EQ(r.error().status(), 401);
  EXPECT_EQ(r.error().text(), "bad key");
  // The log counts chunks from one, so upload index 1 appears as 2/3.
  EXPECT_EQ(err, "[mavrel-vault] transcription chunk 2/3 failed: Groq API error (401): bad key\n");
  auto runs = ff.runs();
  ASSERT_FALSE(runs.empty());
  // The last argument of the last run is its output path, and the parent of that is the work
  // folder, which must be removed on failure too.
  EXPECT_FALSE(fs::exists(fs::path(runs.back().back()).parent_path()));
  EXPECT_EQ(listing(input.parent_path()), std::vector<fs::path>{"Long.wav"});
}

TEST(Pipeline, ErrorsBeforeAnyUpload) {
  TempDir dir;
  LoggingFfmpeg ff(dir);
  tr::CloudSttClientCell cell;
  // Nothing is expected to listen here. A call that got as far as uploading would give a network
  // error instead of the kinds checked below.
  tr::ProviderContext ctx{&cell, "http://127.0.0.1:1"};
  auto missing = tr::transcribe_audio_file(tr::Ffmpeg(ff.program()), ctx, "groq", "m", "k", (dir / "none.mp3").string(),
                                           25, std::nullopt);
  EXPECT_EQ(missing.error().kind(), ErrorKind::FileNotFound);
  // This has to be checked before the next call, which does run ffmpeg.
  EXPECT_TRUE(ff.runs().empty());
  auto missing_m4a = tr::transcribe_audio_file(tr::Ffmpeg(ff.program()), ctx, "groq", "m", "k",
                                               (dir / "none.m4a").string(), 25, std::nullopt);
  // An M4A is converted first, so a missing one shows up as a failed ffmpeg run and not as
  // FileNotFound.
  EXPECT_EQ(missing_m4a.error().kind(), ErrorKind::TranscriptionError);
  EXPECT_TRUE(missing_m4a.error().text().starts_with("ffmpeg exit Some(")) << missing_m4a.error().text();

  auto small = mv::test::make_tone(dir / "a.wav", 1.0);
  auto zero =
      tr::transcribe_audio_file(tr::Ffmpeg(ff.program()), ctx, "groq", "m", "k", small.string(), 0, std::nullopt);
  // A limit of zero makes the computed chunk length zero whatever the duration is, and it is
  // refused before any cutting.
  EXPECT_EQ(zero.error().kind(), ErrorKind::ChunkingError);
  EXPECT_EQ(zero.error().text(), "Computed chunk duration is non-positive");
  auto unknown =
      tr::transcribe_audio_file(tr::Ffmpeg(ff.program()), ctx, " groq", "m", "k", small.string(), 25, std::nullopt);
  // Provider names ignore case but are not trimmed, so the leading space makes this one unknown.
  // The error text repeats the name exactly as given.
  EXPECT_EQ(unknown.error().kind(), ErrorKind::UnknownProvider);
  EXPECT_EQ(unknown.error().text(), " groq");
  auto blank =
      tr::transcribe_audio_file(tr::Ffmpeg(ff.program()), ctx, "groq", "m", "  ", small.string(), 25, std::nullopt);
  // A key of blanks counts as missing.
  EXPECT_EQ(blank.error().kind(), ErrorKind::MissingApiKey);
  auto cloud =
      tr::transcribe_audio_file(tr::Ffmpeg(ff.program()), ctx, "Mavrel-Cloud", "m", "k", small.string(), 25, "");
  EXPECT_EQ(cloud.error().kind(), ErrorKind::ConfigError);
}

TEST(Pipeline, DurationProbeFallsBackToARemux) {
  TempDir dir;
  // A wrapper that reports no duration for the input but a real one for the remuxed copy.
  LoggingFfmpeg ff(dir, R"(case "$2" in *_fixed.*) exec /usr/bin/ffmpeg "$@";; esac
if [ "$1" = "-i" ] && [ "$3" = "-f" ]; then echo "  Duration: N/A, start: 0.000000, bitrate: N/A" >&2; exit 0; fi
exec /usr/bin/ffmpeg "$@")");
  // The wrapper tells the runs apart by position: a second argument with "_fixed." is the probe of
  // the copy, "-f" in third place is the first probe, and anything else, here the remux, goes to
  // the real ffmpeg.
  auto input = mv::test::make_tone(dir / "in/rec.webm", 2.0);
  TempDir work;
  auto d = tr::probe_audio_duration(tr::Ffmpeg(ff.program()), input, work.path());
  ASSERT_TRUE(d.has_value()) << d.error();
  EXPECT_NEAR(*d, 2.0, 0.1);
  auto runs = ff.runs();
  // One probe without a result, one remux into the work folder, one probe of the copy.
  ASSERT_EQ(runs.size(), 3u);
  auto fixed = (work / "rec_fixed.webm").string();
  EXPECT_EQ(runs[1], (std::vector<std::string>{"-i", input.string(), "-c", "copy", "-y", fixed}));
  EXPECT_EQ(runs[2], (std::vector<std::string>{"-i", fixed, "-f", "null", "-"}));
  // The work folder still exists at this point, so the probe itself must have deleted its copy.
  EXPECT_FALSE(fs::exists(fixed));
}

namespace {
// A WAV file of the given header fields, `data_bytes` of samples and `declared` as the data
// chunk's size, with an extra "LIST" chunk before "fmt " as converters write (of three bytes, or of
// none that declares `list_declared` bytes).
std::string wav_bytes(std::uint16_t format, std::uint32_t rate, std::uint16_t block_align, std::uint32_t declared,
                      std::size_t data_bytes, std::optional<std::uint32_t> list_declared = std::nullopt) {
  std::string b;
  // WAV numbers are little-endian: the lowest byte goes first, whatever the machine's own order.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  b += "RIFF";
  // The RIFF size stays zero in every case, so the expected lengths also require that the reader
  // does not depend on it.
  u32(0);
  b += "WAVELIST";
  if (list_declared) {
    // Only the size is written and no content. If 0xFFFFFFFF plus its padding byte wrapped to zero
    // in 32 bits, the reader would land on "fmt " and wrongly find a length.
    u32(*list_declared);
  } else {
    // The declared size leaves out the padding byte, so a reader must skip four bytes here to
    // reach "fmt ".
    u32(3);
    b += "abc";
    b.push_back('\0');  // odd chunks are padded
  }
  b += "fmt ";
  u32(16);
  u16(format);
  u16(1);
  u32(rate);
  // The bytes per second turn the data size into a length: 16000 * 2 = 32000, so 64000 bytes last
  // 2 s; 8000 * 4 = 32000, so 4000 bytes last 0.125 s.
  u32(rate * block_align);
  u16(block_align);
  u16(static_cast<std::uint16_t>(block_align * 8));
  b += "data";
  u32(declared);
  b.append(data_bytes, '\0');
  return b;
}
}  // namespace

TEST(Pipeline, WavLengthComesFromTheHeaderOrNotAtAll) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    // Empty when the header must not be relied on and the length has to be found in another way.
    std::optional<double> seconds;
  };
  const Case cases[] = {
      {"16-bit mono PCM", wav_bytes(1, 16000, 2, 64000, 64000), 2.0},
      {"extensible stereo", wav_bytes(0xFFFE, 8000, 4, 4000, 4000), 0.125},
      {"compressed samples", wav_bytes(2, 16000, 256, 64000, 64000), std::nullopt},
      {"data past the end", wav_bytes(1, 16000, 2, 64000, 100), std::nullopt},
      {"unset data size", wav_bytes(1, 16000, 2, 0xFFFFFFFF, 100), std::nullopt},
      // Its padded size does not fit in 32 bits: the chunk runs past the end of the file.
      {"a chunk of 4 GiB before the samples", wav_bytes(1, 16000, 2, 64000, 64000, 0xFFFFFFFF), std::nullopt},
      {"zero sample rate", wav_bytes(1, 0, 2, 100, 100), std::nullopt},
      {"cut inside the header", wav_bytes(1, 16000, 2, 100, 100).substr(0, 30), std::nullopt},
      {"not a WAV", std::string("ID3\x03 some mp3 bytes"), std::nullopt},
  };
  for (const Case& c : cases) {
    auto p = dir / "a.wav";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // they are read. Opening it again truncates the file of the previous case.
    std::ofstream(p, std::ios::binary) << c.bytes;
    // Exact comparison works because 2.0 and 0.125 have exact binary forms; an empty optional
    // equals only another empty one.
    EXPECT_EQ(tr::wav_header_duration(p), c.seconds) << c.name;
  }
  // A file written by the converter.
  auto tone = mv::test::make_tone(dir / "t.wav", 1.5);
  auto d = tr::wav_header_duration(tone);
  ASSERT_TRUE(d.has_value());
  EXPECT_NEAR(*d, 1.5, 0.001);
  EXPECT_FALSE(tr::wav_header_duration(dir / "missing.wav").has_value());
}

// The chunks are the same files whether one segmenting run cuts them or, where the segment
// muxer refuses the format, one run per chunk does; a "%" in the name is taken as it stands.
TEST(Pipeline, ChunksAreCutInOneRunOrOneRunPerChunk) {
  struct Case {
    const char* name;
    const char* body;
    // In the second case four runs are expected: the refused segmenting run and then one for each
    // of the three chunks.
    std::size_t runs;
    double overlap;  // separate runs start each chunk at a whole packet, so they may overlap
  };
  const Case cases[] = {
      {"one run", "exec /usr/bin/ffmpeg \"$@\"", 1, 0.001},
      {"segment muxer refused", "case \" $* \" in *\" segment \"*) exit 1;; esac\nexec /usr/bin/ffmpeg \"$@\"", 4, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    LoggingFfmpeg ff(dir, c.body);
    // In an output pattern ffmpeg would read this "%d" as the place for the chunk number, so the
    // name also tests that it is escaped there.
    auto input = mv::test::make_tone(dir / "in/Talk 100%d.wav", 6.0);
    TempDir work;
    auto chunks = tr::cut_audio_chunks(tr::Ffmpeg(ff.program()), input, 0.08, work.path());
    ASSERT_TRUE(chunks.has_value()) << chunks.error();
    EXPECT_EQ(ff.runs().size(), c.runs);
    // Only the chunks may be in the work folder, with nothing left over from the refused run.
    EXPECT_EQ(listing(work.path()),
              (std::vector<fs::path>{"Talk 100%d_chunk_1.wav", "Talk 100%d_chunk_2.wav", "Talk 100%d_chunk_3.wav"}));
    ASSERT_EQ(chunks->paths.size(), 3u);
    EXPECT_EQ(chunks->paths[2], work / "Talk 100%d_chunk_3.wav");
    // Together the chunks hold the whole recording.
    double total = 0;
    // A chunk whose header cannot be read counts as zero seconds, which makes the lower bound
    // below fail.
    for (const auto& p : chunks->paths) total += tr::wav_header_duration(p).value_or(0);
    EXPECT_GE(total, 6.0 - 0.001);
    EXPECT_LE(total, 6.0 + c.overlap);
  }
}
