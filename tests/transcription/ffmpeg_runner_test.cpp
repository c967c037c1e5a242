#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "audio_test_support.h"
#include "modules/transcription/normalize.h"
#include "platform/process_runner.h"

namespace tr = mv::transcription;
using mv::test::LoggingFfmpeg;
using mv::test::TempDir;

TEST(FfmpegRunner, FailureTextsFromExitCodeAndStandardError) {
  struct Case {
    std::string script;
    std::string expected;
  } cases[] = {
      {"printf 'a\\r\\nb\\nc\\nd\\n' >&2; exit 1", "ffmpeg exit Some(1): d | c | b"},
      {"printf 'a\\nb\\n\\n' >&2; exit 1", "ffmpeg exit Some(1):  | b | a"},
      {"exit 1", "ffmpeg exit Some(1): "},
      {"printf 'first\\nsecond' >&2; exit 1", "ffmpeg exit Some(1): second | first"},
      {"printf 'x\\n' >&2; exit 234", "ffmpeg exit Some(234): x"},
      {"kill -9 $$", "ffmpeg exit None: "},
      {"printf 'bad \\377 byte\\n' >&2; exit 2", "ffmpeg exit Some(2): bad \xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    LoggingFfmpeg ff(dir, c.script);
    auto r = tr::Ffmpeg(ff.program()).run({"-i", "x"});
    ASSERT_FALSE(r.has_value()) << c.script;
    EXPECT_EQ(r.error(), c.expected) << c.script;
  }
}

TEST(FfmpegRunner, ExitZeroIsSuccessWhateverStandardErrorSays) {
  TempDir dir;
  LoggingFfmpeg ff(dir, "echo 'Error: everything is broken' >&2; exit 0");
  EXPECT_TRUE(tr::Ffmpeg(ff.program()).run({}).has_value());
}

TEST(FfmpegRunner, MissingProgramIsAStartFailure) {
  TempDir dir;
  auto r = tr::Ffmpeg(dir / "nowhere/ffmpeg").run({"-version"});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Failed to run ffmpeg: No such file or directory (os error 2)");
}

TEST(FfmpegRunner, ArgumentsReachTheProgramUnchanged) {
  TempDir dir;
  LoggingFfmpeg ff(dir, "exit 0");
  std::vector<std::string> args{"-i", "my file \"quoted\" 'x'.wav", "*", "$HOME", "a;b"};
  ASSERT_TRUE(tr::Ffmpeg(ff.program()).run(args).has_value());
  ASSERT_EQ(ff.runs().size(), 1u);
  EXPECT_EQ(ff.runs()[0], args);
}

TEST(FfmpegRunner, BothStreamsAreReadToTheEnd) {
  TempDir dir;
  // 1 MiB on each stream: more than a pipe holds, so a runner that reads one stream after the
  // other would block forever.
  LoggingFfmpeg ff(dir, "head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2; exit 3");
  auto r = tr::Ffmpeg(ff.program()).capture({});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->exit_code, 3);
  EXPECT_EQ(r->out.size(), 1048576u);
  EXPECT_EQ(r->err.size(), 1048576u);
}

TEST(FfmpegRunner, ConcurrentRunsDoNotHoldEachOthersPipes) {
  TempDir dir;
  // The slow run lasts until the test lays down the file `gate` (or a minute at most).
  const auto gate = dir / "gate";
  LoggingFfmpeg slow(dir,
                     "timeout 60 sh -c 'until [ -e \"$0\" ]; do sleep 0.05; done' '" + gate.string() + "'; exit 0");
  TempDir dir2;
  LoggingFfmpeg quick(dir2, "echo done; exit 0");
  std::thread t([&] { (void)tr::Ffmpeg(slow.program()).run({}); });
  // The slow child runs (its program has logged its start) before the quick one starts.
  const auto started_by = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (slow.runs().empty() && std::chrono::steady_clock::now() < started_by)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(slow.runs().size(), 1u);
  const auto start = std::chrono::steady_clock::now();
  auto r = tr::Ffmpeg(quick.program()).capture({});
  const auto took = std::chrono::steady_clock::now() - start;
  std::ofstream(gate) << "go\n";
  t.join();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->out, "done\n");
  // Had the slow child inherited the quick run's pipe, the quick run would have ended only with
  // the slow one, after its minute.
  EXPECT_LT(took, std::chrono::seconds(30));
}

TEST(FfmpegRunner, LooksBesideTheExecutableThenOnPath) {
  TempDir dir;
  LoggingFfmpeg ff(dir, "exit 0");
  std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (ff.program().parent_path().string() + ":" + old).c_str(), 1);
  auto located = mv::platform::locate_program("ffmpeg");
  ::setenv("PATH", old.c_str(), 1);
  ASSERT_TRUE(located.has_value());
  // No ffmpeg lies beside the test program, so the one on PATH is taken.
  EXPECT_EQ(*located, ff.program());
}
