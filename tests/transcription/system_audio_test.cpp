/*
 * Drives a whole system-audio capture, from start through stop, against an in-memory sound host
 * and reads the resulting WAV back from disk. A case sets the fake's format, buffers, faults or
 * gates first, then calls start and stop on one shared state. The fake plays its buffers inside
 * the stream's start(), so no real time has to pass for audio to arrive. Its gates hold a thread
 * at the device lookup or at the closing of the stream until the test sets a promise, which is how
 * time-outs and races are forced. Recordings land in one folder used by these cases, so each
 * removes its files before a later one searches or counts there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

#include "audio_test_support.h"
#include "modules/transcription/system_audio_capture.h"

namespace fs = std::filesystem;
namespace tr = mv::transcription;
using mv::platform::SampleFormat;

namespace {

// A sound system with one output device whose stream plays the given buffers when started.
struct FakeAudio : mv::platform::AudioHost {
  // Set this before starting a capture: the device hands out a copy when asked, so a later change
  // does not reach a stream already built.
  mv::platform::OutputConfig config{2, 48000, SampleFormat::F32};
  // Both vectors are played whatever config.format says, floats first, so a test fills the one
  // that matches its format.
  std::vector<std::vector<float>> f32_buffers;
  std::vector<std::vector<std::int16_t>> i16_buffers;
  bool no_device = false;
  std::string stream_error;             // reported once the stream runs
  std::shared_future<void> open_gate;   // the device answers only when this is ready
  std::shared_future<void> close_gate;  // destroying the stream waits for this
  // Atomic because a stream may be destroyed on a capture thread while the test thread polls the
  // count.
  std::atomic<int> streams_closed{0};

  struct Stream : mv::platform::AudioStream {
    FakeAudio* host;
    mv::platform::StreamCallbacks cb;
    std::expected<void, std::string> start() override {
      // Every buffer is delivered on the calling thread before start() returns. An error is
      // reported after the audio, and start() still succeeds, which models a device that fails
      // once it is running.
      for (const auto& b : host->f32_buffers) cb.on_f32(b);
      for (const auto& b : host->i16_buffers) cb.on_i16(b);
      if (!host->stream_error.empty()) cb.on_error(host->stream_error);
      return {};
    }
    ~Stream() override {
      // The wait comes before the count, so streams_closed rises only once the gate is open. A
      // default-made future is not valid and may not be waited on, hence the check.
      if (host->close_gate.valid()) host->close_gate.wait();
      ++host->streams_closed;
    }
  };
  struct Device : mv::platform::AudioDevice {
    // A plain pointer that owns nothing: the host must outlive the device and its stream, whose
    // destructor still uses it.
    FakeAudio* host;
    std::expected<mv::platform::OutputConfig, std::string> default_output_config() override { return host->config; }
    // The requested configuration and format are ignored and the build succeeds, so refusing an
    // unsupported format is left to the code under test.
    std::expected<std::unique_ptr<mv::platform::AudioStream>, std::string> build_capture_stream(
        const mv::platform::OutputConfig&, SampleFormat, mv::platform::StreamCallbacks cb) override {
      auto s = std::make_unique<Stream>();
      s->host = host;
      s->cb = std::move(cb);
      return s;
    }
  };
  std::expected<std::unique_ptr<mv::platform::AudioDevice>, std::string> default_output_device() override {
    if (open_gate.valid()) open_gate.wait();
    // No device is a successful answer that holds a null pointer, distinct from an error reported
    // by the host.
    if (no_device) return std::unique_ptr<mv::platform::AudioDevice>();
    auto d = std::make_unique<Device>();
    d->host = this;
    return d;
  }
};

// The state and the test share the fake, so a test can still change its settings through audio
// after the state has been given it.
struct Fixture {
  std::shared_ptr<FakeAudio> audio = std::make_shared<FakeAudio>();
  tr::SystemAudioState state;
  // The program's own time-outs, which a loaded machine's capture threads meet; the tests of a
  // time-out that passes take short ones.
  Fixture() { state.host = audio; }
};

// The casts to unsigned char matter where char is signed: the bytes FE FF must give 0xFFFE, and a
// sign-extended low byte would set the whole upper half.
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
// The low half comes first: the bytes 80 BB 00 00 give 0xBB80, which is 48000. The high half is
// widened before the shift, as it would otherwise be shifted as a signed int.
std::uint32_t le32(const std::string& b, std::size_t at) {
  return le16(b, at) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

// The samples of a 16-bit WAV file (data chunk found by its id).
std::vector<std::int16_t> samples_of(const std::string& wav) {
  // Without a data chunk the result is empty, so a comparison fails in the test and nothing is
  // read past the header.
  auto at = wav.find("data");
  std::vector<std::int16_t> out;
  if (at == std::string::npos) return out;
  // The chunk's byte count follows its four-letter id, and the samples start eight bytes after the
  // id. An odd last byte is dropped by the loop's i + 1 < n.
  std::uint32_t n = le32(wav, at + 4);
  for (std::uint32_t i = 0; i + 1 < n; i += 2) out.push_back(static_cast<std::int16_t>(le16(wav, at + 8 + i)));
  return out;
}

}  // namespace

TEST(SystemAudio, FloatAndIntegerSamplesAndThePeakOverTheWholeCapture) {
  Fixture f;
  f.audio->config = {1, 16000, SampleFormat::F32};
  float nan = std::numeric_limits<float>::quiet_NaN();
  // The NaN opens the second buffer, where it could spoil a running maximum that already stands at
  // 1.5.
  f.audio->f32_buffers = {{1.5f, -1.0f, 0.5f, -0.5f}, {nan, 0.25f}};
  auto start = tr::start_system_audio_capture(f.state);
  ASSERT_TRUE(start.has_value()) << mv::core::describe_error(start.error());
  EXPECT_TRUE(fs::path(start->path).filename().string().starts_with("mavrel_recording_"));
  EXPECT_TRUE(start->path.ends_with("_system.wav"));
  auto stop = tr::stop_system_audio_capture(f.state);
  ASSERT_TRUE(stop.has_value()) << mv::core::describe_error(stop.error());
  EXPECT_EQ(stop->path, start->path);
  EXPECT_EQ(stop->started_at_epoch_ms, start->started_at_epoch_ms);
  EXPECT_EQ(stop->peak, 1.5f);  // the largest over all buffers, before the clamp
  auto wav = mv::test::read_file(stop->path);
  // Floats are clamped to [-1, 1], scaled by 32767 and cut toward zero: 1.5 gives 32767, 0.5 gives
  // 16383.5 and so 16383, 0.25 gives 8191.75 and so 8191. NaN is written as 0.
  EXPECT_EQ(samples_of(wav), (std::vector<std::int16_t>{32767, -32767, 16383, -16383, 0, 8191}));
  fs::remove(stop->path);

  // Integer samples must reach the file unchanged. -32768 is the awkward one: its magnitude does
  // not fit in 16 bits, yet the peak has to come out as exactly 1.
  Fixture g;
  g.audio->config = {1, 8000, SampleFormat::I16};
  g.audio->i16_buffers = {{-32768, 5}, {32767}};
  ASSERT_TRUE(tr::start_system_audio_capture(g.state).has_value());
  auto s2 = tr::stop_system_audio_capture(g.state);
  ASSERT_TRUE(s2.has_value());
  EXPECT_EQ(s2->peak, 1.0f);
  EXPECT_EQ(samples_of(mv::test::read_file(s2->path)), (std::vector<std::int16_t>{-32768, 5, 32767}));
  fs::remove(s2->path);
}

TEST(SystemAudio, StopResultJsonWritesThePeakShortestAndNonFiniteAsNull) {
  // 0.1f widened to double would print as 0.10000000149011612, so the peak has to be written from
  // its shortest float form.
  tr::SystemAudioStopResult r{"/t/x.wav", 17, 0.1f};
  EXPECT_EQ(tr::to_json(r).dump(), R"({"path":"/t/x.wav","peak":0.1,"startedAtEpochMs":17})");
  r.peak = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(tr::to_json(r)["peak"].is_null());
  EXPECT_EQ(tr::system_audio_support_json().dump(),
            R"({"reason":"Meeting recording (system audio) is currently macOS-only.","supported":false})");
}

TEST(SystemAudio, WavHeaders) {
  // Stereo gets the plain 16-byte format chunk, six channels the 40-byte extensible one. Both must
  // carry the same basic fields at the same offsets.
  for (int channels : {2, 6}) {
    Fixture f;
    f.audio->config = {static_cast<std::uint16_t>(channels), 48000, SampleFormat::F32};
    // Ten frames of silence, interleaved, so the sample count read back is ten times the channel
    // count.
    f.audio->f32_buffers = {std::vector<float>(static_cast<std::size_t>(channels) * 10, 0.0f)};
    ASSERT_TRUE(tr::start_system_audio_capture(f.state).has_value());
    auto stop = tr::stop_system_audio_capture(f.state);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->peak, 0.0f);
    auto wav = mv::test::read_file(stop->path);
    ASSERT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(12, 4), "fmt ");
    EXPECT_EQ(le16(wav, 22), channels);
    EXPECT_EQ(le32(wav, 24), 48000u);
    EXPECT_EQ(le16(wav, 34), 16);
    if (channels == 2) {
      EXPECT_EQ(le32(wav, 16), 16u);
      EXPECT_EQ(le16(wav, 20), 1);
    } else {
      // The 40 bytes are the 16 basic ones, a 2-byte extension size and a 22-byte extension.
      // 0xFFFE marks that form, and the mask 0x3F has six bits set, one for each channel.
      EXPECT_EQ(le32(wav, 16), 40u);
      EXPECT_EQ(le16(wav, 20), 0xFFFE);
      EXPECT_EQ(le16(wav, 38), 16);     // valid bits
      EXPECT_EQ(le32(wav, 40), 0x3Fu);  // channel mask
      EXPECT_EQ(le16(wav, 44), 1);      // integer PCM sub-format
    }
    EXPECT_EQ(samples_of(wav).size(), static_cast<std::size_t>(channels) * 10);
    fs::remove(stop->path);
  }
}

TEST(SystemAudio, StartFailuresLeaveTheStateIdle) {
  Fixture f;
  f.audio->config.format = SampleFormat::I32;
  auto r = tr::start_system_audio_capture(f.state);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), mv::core::ErrorKind::TranscriptionError);
  EXPECT_EQ(r.error().text(), "Unsupported system-audio sample format: I32");
  EXPECT_FALSE(f.state.capture.has_value());

  Fixture g;
  g.audio->no_device = true;
  EXPECT_EQ(tr::start_system_audio_capture(g.state).error().text(), "No default audio output device found.");

  Fixture h;
  // The promise below stays unset, so the device lookup is sure to outlast this limit; a short one
  // keeps the test quick.
  h.state.timeouts.ready = std::chrono::milliseconds(500);
  std::promise<void> open;
  h.audio->open_gate = open.get_future().share();
  auto t = tr::start_system_audio_capture(h.state);
  EXPECT_EQ(
      t.error().text(),
      "Timed out starting system-audio capture. If macOS asked for a 'System Audio Recording' permission, grant it "
      "and try again.");
  // The late capture thread finds the stop, closes its stream and leaves no file behind.
  open.set_value();
  // Polls for at least five seconds before giving up, as nothing else tells the test when the
  // abandoned capture thread is through.
  for (int i = 0; i < 500 && h.audio->streams_closed == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(h.audio->streams_closed, 1);
  EXPECT_FALSE(h.state.capture.has_value());
  for (const auto& e : fs::directory_iterator(mv::test::recordings_folder()))
    EXPECT_FALSE(e.path().string().ends_with("_system.wav")) << e.path();
}

TEST(SystemAudio, OneCaptureAtATime) {
  Fixture f;
  EXPECT_EQ(tr::stop_system_audio_capture(f.state).error().text(), "No system-audio capture is running.");
  ASSERT_TRUE(tr::start_system_audio_capture(f.state).has_value());
  // The refusal must not disturb the first capture, which the stop below still ends normally.
  auto second = tr::start_system_audio_capture(f.state);
  EXPECT_EQ(second.error().kind(), mv::core::ErrorKind::ValidationError);
  EXPECT_EQ(second.error().text(), "A system-audio capture is already running.");
  auto stop = tr::stop_system_audio_capture(f.state);
  ASSERT_TRUE(stop.has_value());
  fs::remove(stop->path);

  // Two starts at the same moment: exactly one wins, the other removes its own file.
  for (const auto& e : fs::directory_iterator(mv::test::recordings_folder())) fs::remove_all(e.path());
  Fixture g;
  std::promise<void> open;
  g.audio->open_gate = open.get_future().share();
  auto a = std::async(std::launch::async, [&] { return tr::start_system_audio_capture(g.state); });
  auto b = std::async(std::launch::async, [&] { return tr::start_system_audio_capture(g.state); });
  // Gives both starts time to reach the closed gate, so that the contest is decided after the
  // device answers. It is a head start and no guarantee.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A stop while both still wait for their capture threads finds nothing running.
  EXPECT_EQ(tr::stop_system_audio_capture(g.state).error().text(), "No system-audio capture is running.");
  open.set_value();
  auto ra = a.get();
  auto rb = b.get();
  // Comparing the two booleans for inequality states that one start succeeded and the other
  // failed.
  ASSERT_NE(ra.has_value(), rb.has_value());
  auto& loser = ra ? rb : ra;
  EXPECT_EQ(loser.error().text(), "A system-audio capture is already running.");
  auto stopped = tr::stop_system_audio_capture(g.state);
  ASSERT_TRUE(stopped.has_value());
  std::size_t system_files = 0;
  for (const auto& e : fs::directory_iterator(mv::test::recordings_folder())) {
    // The bool counts as 0 or 1. Only the winner's file may be left, which is why the folder was
    // emptied before the race.
    system_files += e.path().string().ends_with("_system.wav");
  }
  EXPECT_EQ(system_files, 1u);
  fs::remove(stopped->path);
}

TEST(SystemAudio, StopThatDoesNotFinishInTimeAndStreamFaults) {
  Fixture f;
  f.state.timeouts.done = std::chrono::milliseconds(500);
  f.audio->stream_error = "device unplugged";
  std::promise<void> close;
  f.audio->close_gate = close.get_future().share();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(tr::start_system_audio_capture(f.state).has_value());
  // The text can be checked here because the fake reports its error during the stream's start,
  // before the capture is announced as started.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[mavrel-vault] system-audio stream error: device unplugged\n");
  // The stream's destructor is held at the gate, so the capture cannot finish within 500 ms and
  // stop gives up.
  auto stop = tr::stop_system_audio_capture(f.state);
  EXPECT_EQ(stop.error().text(), "System-audio capture did not shut down cleanly.");
  // The state is cleared even after a failed stop; otherwise the later start would be refused as
  // already running.
  EXPECT_FALSE(f.state.capture.has_value());
  close.set_value();
  f.audio->close_gate = {};
  f.audio->stream_error.clear();
  ASSERT_TRUE(tr::start_system_audio_capture(f.state).has_value());
  ASSERT_TRUE(tr::stop_system_audio_capture(f.state).has_value());
  // The failed stop returned no path, so whatever that capture left is removed by emptying the
  // folder.
  for (const auto& e : fs::directory_iterator(mv::test::recordings_folder())) fs::remove_all(e.path());
}
