// System-audio capture against a real PulseAudio server: a private daemon with a null sink,
// started by the test itself (no sound hardware needed).

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "audio_test_support.h"
#include "modules/transcription/system_audio_capture.h"
#include "platform/process_runner.h"

extern char** environ;

namespace fs = std::filesystem;
namespace tr = mv::transcription;

namespace {

// Shares one private server among all tests of the suite, because starting it is slow. The state
// is static since the suite hooks run without a fixture object: they start the server before the
// first test and stop it after the last. A test that changes the default sink therefore changes it
// for the tests after it.
class PulseServer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without the program nothing is set up, and SetUp then skips each test instead of failing it.
    if (::access("/usr/bin/pulseaudio", X_OK) != 0) return;
    dir_ = new mv::test::TempDir();
    auto socket = (*dir_ / "native").string();
    // The temporary stream closes at the end of the statement, so the script is complete before
    // the server reads it. The tests below check the rates and channels given here.
    std::ofstream(*dir_ / "server.pa") << "load-module module-native-protocol-unix socket=" << socket
                                       << " auth-anonymous=1\n"
                                       << "load-module module-null-sink sink_name=ci_sink rate=48000 channels=2\n"
                                       << "load-module module-null-sink sink_name=six channels=6 "
                                          "channel_map=front-left,front-right,front-center,lfe,rear-left,rear-right\n"
                                       << "set-default-sink ci_sink\n";
    // A small environment of its own keeps the server away from the user's settings and from a
    // server that is already running.
    std::vector<std::string> env_text{"HOME=" + dir_->path().string(), "XDG_RUNTIME_DIR=" + dir_->path().string(),
                                      "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    // The pointers refer into env_text, which must stay unchanged until the spawn. The extra place
    // is for the null pointer that ends the list.
    envp.reserve(env_text.size() + 1);
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Staying in the foreground makes pid_ the server itself, so the teardown can signal it and
    // wait for it. The idle time of -1 stops it from quitting while no client is connected.
    std::vector<std::string> args{"pulseaudio",
                                  "--daemonize=no",
                                  "--system=false",
                                  "--exit-idle-time=-1",
                                  "-n",
                                  "-F",
                                  (*dir_ / "server.pa").string(),
                                  "--log-target=file:" + (*dir_ / "pa.log").string()};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns its error directly. A pid of -1 then makes both the wait loop and the
    // teardown do nothing.
    if (::posix_spawn(&pid_, "/usr/bin/pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    // The server answers once it is up; a loaded machine may take long to start it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      // pactl exits with 0 only once it gets an answer from the server, which is a better sign
      // than the mere existence of the socket file.
      auto r = mv::platform::run_program("/usr/bin/pactl", {"info"});
      if (r && r->exit_code == 0) {
        ready_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  static void TearDownTestSuite() {
    // The server is stopped and reaped before its folder is deleted, since the socket and the log
    // are in there.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int st = 0;
      ::waitpid(pid_, &st, 0);
    }
    ::unsetenv("PULSE_SERVER");
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (::access("/usr/bin/pulseaudio", X_OK) != 0) GTEST_SKIP() << "pulseaudio is not installed";
    // The server's own log is added to the message, as its output goes to that file and not to the
    // test's.
    ASSERT_TRUE(ready_) << "the private PulseAudio server did not start: " << mv::test::read_file(*dir_ / "pa.log");
  }
  static void set_default_sink(const std::string& sink) {
    auto r = mv::platform::run_program("/usr/bin/pactl", {"set-default-sink", sink});
    ASSERT_TRUE(r && r->exit_code == 0);
  }

  static inline mv::test::TempDir* dir_ = nullptr;
  static inline pid_t pid_ = -1;
  static inline bool ready_ = false;
};

// Reads a little-endian number; `at + 1` must lie inside the string. The casts to unsigned char
// keep bytes above 0x7F from being sign-extended: 0x80 0xBB gives 0xBB80, which is 48000.
std::uint16_t u16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

TEST_F(PulseServer, CapturesAKnownToneFromTheDefaultSinksMonitor) {
  set_default_sink("ci_sink");
  mv::test::TempDir dir;
  auto tone = dir / "tone.wav";
  // Half volume gives a sine with a peak of 0.5, the middle of the range checked below.
  auto made = mv::platform::run_program(
      "/usr/bin/sox", {"-n", "-r", "48000", "-c", "2", tone.string(), "synth", "1.5", "sine", "1000", "vol", "0.5"});
  ASSERT_TRUE(made && made->exit_code == 0);

  tr::SystemAudioState state;
  auto start = tr::start_system_audio_capture(state);
  ASSERT_TRUE(start.has_value()) << mv::core::describe_error(start.error());
  // paplay returns once the tone has been played, so all of it falls between start and stop.
  auto play = mv::platform::run_program("/usr/bin/paplay", {"-d", "ci_sink", tone.string()});
  ASSERT_TRUE(play && play->exit_code == 0) << (play ? play->err : play.error());
  auto stop = tr::stop_system_audio_capture(state);
  ASSERT_TRUE(stop.has_value()) << mv::core::describe_error(stop.error());
  EXPECT_GE(stop->peak, 0.45f);
  EXPECT_LE(stop->peak, 0.55f);
  auto wav = mv::test::read_file(stop->path);
  // A plain header takes 44 bytes, so more than that means samples were written.
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(u16(wav, 20), 1);      // plain PCM header
  EXPECT_EQ(u16(wav, 22), 2);      // the sink's channels
  EXPECT_EQ(u16(wav, 24), 48000);  // the sink's rate (low half)
  EXPECT_EQ(u16(wav, 34), 16);
  // Stopping leaves the recording on disk, and whoever gets the path has to delete it.
  fs::remove(stop->path);

  // Silence gives a peak of zero.
  ASSERT_TRUE(tr::start_system_audio_capture(state).has_value());
  // The same state object can start again after a stop; the short wait gives the second capture
  // time to record.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto quiet = tr::stop_system_audio_capture(state);
  ASSERT_TRUE(quiet.has_value());
  // The null sink's monitor delivers exact zeros while nothing plays, so no tolerance is needed.
  EXPECT_EQ(quiet->peak, 0.0f);
  fs::remove(quiet->path);
}

TEST_F(PulseServer, SixChannelSinkGivesTheExtensibleHeader) {
  set_default_sink("six");
  tr::SystemAudioState state;
  ASSERT_TRUE(tr::start_system_audio_capture(state).has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto stop = tr::stop_system_audio_capture(state);
  // The default sink is put back before the checks below, as a failed ASSERT would leave the test
  // and keep "six" as default for the others.
  set_default_sink("ci_sink");
  ASSERT_TRUE(stop.has_value()) << mv::core::describe_error(stop.error());
  auto wav = mv::test::read_file(stop->path);
  // More than two channels call for the extensible format tag, which adds a speaker mask to the
  // header.
  EXPECT_EQ(u16(wav, 20), 0xFFFE);
  EXPECT_EQ(u16(wav, 22), 6);
  // The low half of the mask has its six lowest bits set, 1 + 2 + 4 + 8 + 16 + 32 = 63, one for
  // each speaker in the sink's channel map.
  EXPECT_EQ(u16(wav, 40), 0x3F);
  fs::remove(stop->path);
}

TEST_F(PulseServer, NoServerMeansNoDevice) {
  // A copy is needed because setenv may invalidate the pointer from getenv. The suite setup has
  // set the variable, so it is not null.
  std::string saved = std::getenv("PULSE_SERVER");
  ::setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
  tr::SystemAudioState state;
  // Whatever is printed during the failed start is caught and dropped to keep it out of the test
  // output.
  testing::internal::CaptureStderr();
  auto r = tr::start_system_audio_capture(state);
  testing::internal::GetCapturedStderr();
  ::setenv("PULSE_SERVER", saved.c_str(), 1);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "No default audio output device found.");
  // A failed start must not leave a half-open capture in the state.
  EXPECT_FALSE(state.capture.has_value());
}
