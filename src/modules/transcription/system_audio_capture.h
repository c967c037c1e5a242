#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "core/record.h"

#include "core/error.h"
#include "platform/audio_capture.h"
#include "platform/wav_writer.h"

namespace mv::transcription {

// What the capture thread shares with the stream's data callbacks.
struct CaptureSink {
  std::mutex mu;
  std::unique_ptr<platform::WavWriter> writer;
  float peak = 0.0f;
};

// The data callbacks: 32-bit float samples are clamped, scaled by 32767 and truncated (NaN
// gives 0); the peak is taken before the clamp. 16-bit samples are written unchanged; their
// peak is |x| / 32768.
void write_f32_samples(CaptureSink& sink, std::span<const float> samples);
void write_i16_samples(CaptureSink& sink, std::span<const std::int16_t> samples);
// The stream's fault callback: one "[mavrel-vault] system-audio stream error: " line.
void log_stream_error(const std::string& text);

// A one-message channel between the commands and the capture thread. Closing it (the sender
// going away) wakes a waiting receiver without a message.
template <class T>
class OneShot {
 public:
  void send(T value) {
    std::lock_guard g(mu_);
    if (!value_) value_ = std::move(value);
    cv_.notify_all();
  }
  void close() {
    std::lock_guard g(mu_);
    closed_ = true;
    cv_.notify_all();
  }
  std::optional<T> wait_for(std::chrono::milliseconds d) {
    std::unique_lock l(mu_);
    cv_.wait_for(l, d, [&] { return value_.has_value() || closed_; });
    return value_;
  }
  // True when a message came, false when the channel was closed without one.
  bool wait() {
    std::unique_lock l(mu_);
    cv_.wait(l, [&] { return value_.has_value() || closed_; });
    return value_.has_value();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<T> value_;
  bool closed_ = false;
};

struct CaptureTimeouts {
  std::chrono::milliseconds ready{15000};
  std::chrono::milliseconds done{10000};
};

// The handle of one running capture.
class SystemAudioCapture {
 public:
  using Ready = std::variant<std::uint64_t, std::string>;
  using Done = std::variant<float, std::string>;

  // Starts the capture thread and waits for its report (at most `t.ready`).
  static std::expected<SystemAudioCapture, std::string> start(std::shared_ptr<platform::AudioHost> host,
                                                              const std::filesystem::path& path, CaptureTimeouts t);
  // Ends the capture and gives its peak (waits at most the done time-out).
  static std::expected<float, std::string> stop(SystemAudioCapture handle);

  SystemAudioCapture(SystemAudioCapture&&) noexcept = default;
  SystemAudioCapture& operator=(SystemAudioCapture&&) noexcept = default;
  ~SystemAudioCapture();

  const std::filesystem::path& path() const { return path_; }
  std::uint64_t started_at() const { return started_at_; }

 private:
  SystemAudioCapture() = default;
  std::shared_ptr<OneShot<std::monostate>> stop_;
  std::shared_ptr<OneShot<Done>> done_;
  std::filesystem::path path_;
  std::uint64_t started_at_ = 0;
  std::chrono::milliseconds done_timeout_{10000};
};

// The body of the capture thread.
void run_system_audio_capture(std::shared_ptr<platform::AudioHost> host, std::filesystem::path path,
                              std::shared_ptr<OneShot<SystemAudioCapture::Ready>> ready,
                              std::shared_ptr<OneShot<std::monostate>> stop,
                              std::shared_ptr<OneShot<SystemAudioCapture::Done>> done);

// The managed state of system-audio capture: at most one running capture. The host and the
// time-outs are replaceable for tests; the default host is PulseAudio.
struct SystemAudioState {
  std::mutex mu;
  std::optional<SystemAudioCapture> capture;
  std::shared_ptr<platform::AudioHost> host;
  CaptureTimeouts timeouts;
};

struct SystemAudioStartResult {
  std::string path;
  std::uint64_t started_at_epoch_ms = 0;
  static const core::Record<SystemAudioStartResult>& record_spec();
};
struct SystemAudioStopResult {
  std::string path;
  std::uint64_t started_at_epoch_ms = 0;
  float peak = 0;  // JSON: null when not finite
  static const core::Record<SystemAudioStopResult>& record_spec();
};
// Whether meeting recording can capture the system's audio here, and why not.
struct SystemAudioSupport {
  bool supported = false;
  std::optional<std::string> reason;
  static const core::Record<SystemAudioSupport>& record_spec();
};

core::Result<SystemAudioStartResult> start_system_audio_capture(SystemAudioState& state);
core::Result<SystemAudioStopResult> stop_system_audio_capture(SystemAudioState& state);

// {"path", "startedAtEpochMs"[, "peak"]}; the peak in the shortest form of its 32-bit value,
// null when not finite.
nlohmann::json to_json(const SystemAudioStartResult& r);
nlohmann::json to_json(const SystemAudioStopResult& r);
// {"supported": false, "reason": …}
SystemAudioSupport system_audio_support();
nlohmann::json system_audio_support_json();

}  // namespace mv::transcription
