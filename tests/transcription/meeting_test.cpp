/*
 * Checks how a microphone and a system recording become one stereo file and how that file is split
 * again. Some tests run the real ffmpeg through a logging script and compare exact argument lists;
 * others replace it with a script that fakes its reports or fails. The recordings must lie in the
 * shared recordings folder, because paths elsewhere are refused, so each test removes what is left
 * there itself.
 */
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "modules/transcription/meeting.h"
#include "modules/transcription/temp_recordings.h"

namespace fs = std::filesystem;
namespace tr = mv::transcription;
using mv::core::ErrorKind;
using mv::test::LoggingFfmpeg;
using mv::test::recordings_folder;
using mv::test::TempDir;

// A positive offset cuts the start of the track and a negative one delays it, up to 30000 ms
// either way. Anything beyond is logged and treated as no offset. The fragments end with a comma
// because they are placed directly in front of the next filter of the chain.
TEST(Meeting, OffsetFragments) {
  struct Case {
    std::int64_t ms;
    std::string fragment;
    bool logged;
  } cases[] = {
      {0, "", false},
      {30000, "atrim=start=30.000,asetpts=PTS-STARTPTS,", false},
      {30001, "", true},
      {-30000, "adelay=delays=30000:all=1,", false},
      {-30001, "", true},
      {5, "atrim=start=0.005,asetpts=PTS-STARTPTS,", false},
      {1000, "atrim=start=1.000,asetpts=PTS-STARTPTS,", false},
      {1500, "atrim=start=1.500,asetpts=PTS-STARTPTS,", false},
      {INT64_MIN, "", true},
  };
  for (const auto& c : cases) {
    // Capturing anew for each case ties a log line to the offset that caused it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(tr::meeting_offset_fragment(c.ms), c.fragment) << c.ms;
    auto err = testing::internal::GetCapturedStderr();
    if (c.logged) {
      EXPECT_EQ(err, "[mavrel-vault] meeting mix: implausible track offset " + std::to_string(c.ms) + "ms, ignoring\n");
    } else {
      EXPECT_EQ(err, "");
    }
  }
  // With offset 0 the second input runs straight into aresample. The system side alone gets apad,
  // which adds silence after its end.
  EXPECT_EQ(tr::meeting_filter_graph(0),
            "[0:a]aresample=48000,aformat=channel_layouts=mono[mic];[1:a]aresample=48000,aformat=channel_layouts=mono,"
            "apad[sys];[mic][sys]join=inputs=2:channel_layout=stereo[out]");
}

TEST(Meeting, MixesIntoOneStereoFileAndSplitsItAgain) {
  TempDir dir;
  LoggingFfmpeg ff(dir);
  auto tmp = recordings_folder();
  auto mic = mv::test::make_tone(tmp / "mavrel_recording_mic.webm", 2.0, 440, 48000, 1);
  auto sys = mv::test::make_tone(tmp / "mavrel_recording_sys_system.wav", 2.5, 880, 48000, 2);
  testing::internal::CaptureStderr();
  // The lead of 500 ms shows up as atrim=start=0.500 in the graph below, cutting the system track
  // from 2.5 s to the 2.0 s of the microphone.
  auto mixed = tr::mix_meeting_audio(tr::Ffmpeg(ff.program()), mic.string(), sys.string(), 500);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(mixed.has_value()) << mv::core::describe_error(mixed.error());
  fs::path out = *mixed;
  EXPECT_EQ(out.parent_path(), tmp);
  EXPECT_TRUE(out.filename().string().starts_with("mavrel_recording_"));
  EXPECT_TRUE(out.filename().string().ends_with("_meeting.m4a"));
  auto runs = ff.runs();
  // The mix is the first run; further runs may follow it, as the lengths are measured through the
  // same program.
  ASSERT_GE(runs.size(), 1u);
  EXPECT_EQ(runs[0],
            tr::meeting_mix_args(mic.string(), sys.string(),
                                 "[0:a]aresample=48000,aformat=channel_layouts=mono[mic];[1:a]atrim=start=0.500,"
                                 "asetpts=PTS-STARTPTS,aresample=48000,aformat=channel_layouts=mono,apad[sys];"
                                 "[mic][sys]join=inputs=2:channel_layout=stereo[out]",
                                 out.string()));
  EXPECT_EQ(runs[0].size(), 17u);
  // In the mix -y stands second to last, whereas the split below has it first.
  EXPECT_EQ(runs[0][15], "-y");
  auto info = mv::test::ffmpeg_info(out);
  EXPECT_NE(info.find("Audio: aac"), std::string::npos) << info;
  EXPECT_NE(info.find("48000 Hz, stereo"), std::string::npos) << info;
  // Mic 2.0 s, system 2.5 s, mix about 2.0 s: within 2 s of the longest, so the sources go.
  EXPECT_FALSE(fs::exists(mic));
  EXPECT_FALSE(fs::exists(sys));

  auto split = tr::split_meeting_audio(tr::Ffmpeg(ff.program()), out.string());
  ASSERT_TRUE(split.has_value()) << mv::core::describe_error(split.error());
  auto stem = out.stem().string();
  EXPECT_EQ(split->local_path, (tmp / (stem + "_micsplit.mp3")).string());
  EXPECT_EQ(split->remote_path, (tmp / (stem + "_syssplit.mp3")).string());
  // The log is read again because `runs` was filled before the split.
  auto split_run = ff.runs().back();
  EXPECT_EQ(split_run, tr::meeting_split_args(out.string(), split->local_path, split->remote_path));
  EXPECT_EQ(split_run.size(), 23u);
  EXPECT_EQ(split_run[0], "-y");
  for (const auto& p : {split->local_path, split->remote_path}) {
    auto i = mv::test::ffmpeg_info(p);
    // The argument list is fixed; with Debian's ffmpeg the one-channel side is written as
    // two identical channels, which the speech-to-text services take alike.
    EXPECT_NE(i.find("Audio: mp3, 16000 Hz"), std::string::npos) << i;
  }
  // Splitting keeps its input, unlike mixing, which removed both sources above. All three files
  // are then deleted through the module's own function, which must accept these names.
  EXPECT_TRUE(fs::exists(out));
  for (const auto& p : {out.string(), split->local_path, split->remote_path})
    EXPECT_TRUE(tr::delete_temp_audio(p).has_value());
}

TEST(Meeting, KeepsTheSourcesWhenTheMixIsShortOrUnmeasured) {
  TempDir dir;
  auto tmp = recordings_folder();
  // A stand-in that "mixes" successfully but whose probes report 60 s and 63 s for the inputs
  // and 60 s for the mix.
  LoggingFfmpeg ff(dir, R"(if [ "$3" = "-f" ]; then
  case "$2" in *mic*) d=00:01:00.00;; *sys*) d=00:01:03.00;; *) d=00:01:00.00;; esac
  echo "  Duration: $d, start: 0.000000" >&2; exit 0; fi
exit 0)");
  // The real length of 0.2 s plays no part, since the script reports the lengths.
  auto mic = mv::test::make_tone(tmp / "mavrel_recording_mic2.wav", 0.2);
  auto sys = mv::test::make_tone(tmp / "mavrel_recording_sys2.wav", 0.2);
  testing::internal::CaptureStderr();
  auto mixed = tr::mix_meeting_audio(tr::Ffmpeg(ff.program()), mic.string(), sys.string(), 0);
  auto err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(mixed.has_value());
  // The gap of 3 s is more than the 2 s allowed, so both sources stay and the reason is logged.
  // The three escaped bytes are a dash in UTF-8.
  EXPECT_EQ(err,
            "[mavrel-vault] meeting mix is 60.0s but the longest input was 63.0s \xE2\x80\x94 keeping both source "
            "recordings rather than deleting them\n");
  EXPECT_TRUE(fs::exists(mic));
  EXPECT_TRUE(fs::exists(sys));

  // Nothing could be measured: the sources stay too.
  TempDir dir2;
  // Exits with success but prints no duration, so there is nothing to compare. The sources can be
  // used again because the first mix kept them.
  LoggingFfmpeg blind(dir2, "exit 0");
  testing::internal::CaptureStderr();
  mixed = tr::mix_meeting_audio(tr::Ffmpeg(blind.program()), mic.string(), sys.string(), 0);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(mixed.has_value());
  EXPECT_TRUE(fs::exists(mic));
  fs::remove(mic);
  fs::remove(sys);
}

TEST(Meeting, RefusesPathsOutsideTheTemporaryFolderBeforeRunningAnything) {
  TempDir dir;
  LoggingFfmpeg ff(dir, "exit 1");
  auto outside = mv::test::make_tone(dir / "mavrel_recording_x.wav", 0.2);
  auto r = tr::mix_meeting_audio(tr::Ffmpeg(ff.program()), outside.string(), "/nonexistent", 0);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "Refused: path is not inside the temp directory");
  // The script logs a run before it exits, so an empty log proves that the refusal came first. The
  // tone above was made by the real ffmpeg and is not logged here.
  EXPECT_TRUE(ff.runs().empty());

  auto tmp = recordings_folder();
  auto mic = mv::test::make_tone(tmp / "mavrel_recording_m3.wav", 0.2);
  auto sys = mv::test::make_tone(tmp / "mavrel_recording_s3.wav", 0.2);
  // These paths are accepted, so the script now runs and its exit code 1 reaches the message.
  // Nothing follows the colon because it printed nothing.
  r = tr::mix_meeting_audio(tr::Ffmpeg(ff.program()), mic.string(), sys.string(), 0);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), ErrorKind::TranscriptionError);
  EXPECT_EQ(r.error().text(), "Failed to merge meeting audio: ffmpeg exit Some(1): ");
  // A failed mix must not cost the user the recording.
  EXPECT_TRUE(fs::exists(mic));
  auto s = tr::split_meeting_audio(tr::Ffmpeg(ff.program()), mic.string());
  EXPECT_EQ(s.error().text(), "Failed to split meeting audio: ffmpeg exit Some(1): ");
  fs::remove(mic);
  fs::remove(sys);
}
