/*
 * Records what the computer plays into a 16-bit WAV file on a thread of its own.
 * SystemAudioCapture::start launches run_system_audio_capture and waits for its ready message; the
 * handle it returns ends the capture through stop, and the thread answers on done with the peak
 * level or an error. Audio callbacks and the thread share a CaptureSink, whose mutex guards the
 * writer and the peak. start_system_audio_capture and stop_system_audio_capture keep that handle
 * in SystemAudioState, which holds at most one capture.
 */
#include "modules/transcription/system_audio_capture.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/record_id.h"
#include "modules/transcription/text.h"
#include "modules/transcription/work_folder.h"
#include "platform/temp_folder.h"

namespace mv::transcription {

// An empty writer means the capture is over or its file was given up, so late samples are dropped.
// The peak is gathered locally and merged into the sink at the end. It is taken before clamping,
// so a sample of 1.5 is written as 32767 yet reports a peak of 1.5.
void write_f32_samples(CaptureSink& sink, std::span<const float> samples) {
  std::lock_guard g(sink.mu);
  if (!sink.writer) return;
  std::vector<std::int16_t> out(samples.size());
  float peak = 0.0f;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    float x = samples[i];
    // NaN would pass both clamp comparisons unchanged, and converting it to an integer is
    // undefined, so it becomes silence and leaves the peak alone.
    if (std::isnan(x)) {
      out[i] = 0;
      continue;
    }
    float c = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
    // The cast cuts toward zero: 0.5 gives 16383.5 and is stored as 16383. Scaling by 32767 keeps
    // +1.0 inside the 16-bit range.
    out[i] = static_cast<std::int16_t>(c * 32767.0f);
    float cand = std::fabs(x);
    if (cand > peak) peak = cand;
  }
  sink.writer->write(out);  // a failed write loses these samples, the capture goes on
  if (peak > sink.peak) sink.peak = peak;
}

void write_i16_samples(CaptureSink& sink, std::span<const std::int16_t> samples) {
  std::lock_guard g(sink.mu);
  if (!sink.writer) return;
  float peak = 0.0f;
  for (std::int16_t s : samples) {
    // Widening to int first gives -32768 a valid absolute value; divided by 32768 it is exactly
    // 1.0, the highest peak this path can report.
    float cand = static_cast<float>(std::abs(static_cast<int>(s))) / 32768.0f;
    if (cand > peak) peak = cand;
  }
  sink.writer->write(samples);
  if (peak > sink.peak) sink.peak = peak;
}

void log_stream_error(const std::string& text) {
  std::cerr << "[mavrel-vault] system-audio stream error: " << text << "\n";
}

// The capture thread runs detached and holds its own share of each of these for its whole life.
// NOLINTBEGIN(performance-unnecessary-value-param)
void run_system_audio_capture(std::shared_ptr<platform::AudioHost> host, std::filesystem::path path,
                              std::shared_ptr<OneShot<SystemAudioCapture::Ready>> ready,
                              std::shared_ptr<OneShot<std::monostate>> stop,
                              std::shared_ptr<OneShot<SystemAudioCapture::Done>> done) {
  // NOLINTEND(performance-unnecessary-value-param)
  auto fail_start = [&](std::string text) {
    ready->send(std::move(text));
    ready->close();
    done->close();
  };
  auto device = host->default_output_device();
  if (!device || !*device) {
    if (!device) std::cerr << "[mavrel-vault] system-audio: " << device.error() << "\n";
    return fail_start("No default audio output device found.");
  }
  auto config = (*device)->default_output_config();
  if (!config) return fail_start("Could not read the output device's audio format: " + config.error());
  auto writer = platform::WavWriter::create(path, config->channels, config->sample_rate);
  if (!writer) return fail_start("Could not create system-audio WAV file: " + writer.error());
  auto sink = std::make_shared<CaptureSink>();
  sink->writer = std::move(*writer);
  // A capture that fails to start, or that nobody will stop, is no one's: its file goes. The
  // writer goes first, so no data callback writes the file again.
  auto drop_file = [&] {
    {
      std::lock_guard g(sink->mu);
      sink->writer.reset();
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
  };
  auto fail_with_file = [&](std::string text) {
    // The file goes before the error is sent, so the starter does not learn of the failure while
    // the file is still there.
    drop_file();
    fail_start(std::move(text));
  };

  platform::StreamCallbacks cb;
  cb.on_error = &log_stream_error;
  if (config->format == platform::SampleFormat::F32) {
    // The callback holds its own share of the sink, so the sink lives as long as the stream may
    // call it.
    cb.on_f32 = [sink](std::span<const float> s) { write_f32_samples(*sink, s); };
  } else if (config->format == platform::SampleFormat::I16) {
    cb.on_i16 = [sink](std::span<const std::int16_t> s) { write_i16_samples(*sink, s); };
  } else {
    return fail_with_file("Unsupported system-audio sample format: " +
                          std::string(platform::sample_format_name(config->format)));
  }
  auto stream = (*device)->build_capture_stream(*config, config->format, std::move(cb));
  if (!stream) return fail_with_file("Could not open system-audio capture: " + stream.error());
  if (auto s = (*stream)->start(); !s) {
    stream->reset();
    return fail_with_file("Could not start system-audio stream: " + s.error());
  }

  const std::uint64_t started = core::unix_millis_now();
  // Sent only after the stream has started, so start gives out a handle only for an opened
  // capture.
  ready->send(started);
  ready->close();

  if (!stop->wait()) {
    // Nobody will stop this capture: its start gave up waiting, or its handle went.
    drop_file();
    stream->reset();
    done->close();
    return;
  }
  stream->reset();  // no data callback runs after this

  SystemAudioCapture::Done result;
  {
    std::lock_guard g(sink->mu);
    // Moving the writer out under the lock leaves the sink empty, so nothing can write to it or
    // finalize it a second time.
    auto w = std::move(sink->writer);
    float peak = sink->peak;
    if (!w) {
      result = std::string("System-audio writer was already closed.");
    } else if (auto f = w->finalize(); !f) {
      result = "Could not finalize system-audio WAV: " + f.error();
    } else {
      result = peak;
    }
  }
  // The answer goes out after finalize, so a peak received by stop means the WAV file has been
  // finalized.
  done->send(std::move(result));
  done->close();
}

std::expected<SystemAudioCapture, std::string> SystemAudioCapture::start(std::shared_ptr<platform::AudioHost> host,
                                                                         const std::filesystem::path& path,
                                                                         CaptureTimeouts t) {
  auto ready = std::make_shared<OneShot<Ready>>();
  auto stop = std::make_shared<OneShot<std::monostate>>();
  auto done = std::make_shared<OneShot<Done>>();
  try {
    // The thread gets its own copies of the shared pointers, which lets it outlive this call and
    // the handle.
    std::thread(run_system_audio_capture, std::move(host), path, ready, stop, done).detach();
  } catch (const std::system_error& e) {
    return std::unexpected(std::string("Could not start system-audio capture thread: ") + e.what());
  }
  auto got = ready->wait_for(t.ready);
  if (!got) {
    stop->close();  // a thread that opens later finds the stop at once and finishes by itself
    return std::unexpected(
        std::string("Timed out starting system-audio capture. If macOS asked for a 'System Audio Recording' "
                    "permission, grant it and try again."));
  }
  if (auto* err = std::get_if<std::string>(&*got)) {
    stop->close();
    return std::unexpected(*err);
  }
  SystemAudioCapture h;
  h.stop_ = std::move(stop);
  h.done_ = std::move(done);
  h.path_ = path;
  h.started_at_ = std::get<std::uint64_t>(*got);
  h.done_timeout_ = t.done;
  return h;
}

// Dropping a handle without calling stop discards the recording: the thread's wait on the closed
// channel fails and it deletes the file. After stop the message has already been sent.
SystemAudioCapture::~SystemAudioCapture() {
  if (stop_) stop_->close();
}

// On a time-out the detached thread is not cancelled: the caller gets an error, but the thread may
// still finish the file later.
std::expected<float, std::string> SystemAudioCapture::stop(SystemAudioCapture handle) {
  handle.stop_->send(std::monostate{});
  auto got = handle.done_->wait_for(handle.done_timeout_);
  if (!got) return std::unexpected(std::string("System-audio capture did not shut down cleanly."));
  if (auto* err = std::get_if<std::string>(&*got)) return std::unexpected(*err);
  return std::get<float>(*got);
}

// The state lock is not held while the capture starts, since that can last until the ready
// time-out. Two callers can therefore both pass the first check; the second check, again under the
// lock, lets one keep its capture, and the other stops its own, deletes the file and gets the same
// validation error.
core::Result<SystemAudioStartResult> start_system_audio_capture(SystemAudioState& state) {
  auto tmp = platform::private_temp_folder();
  if (!tmp)
    return core::fail(core::MavrelError::transcription("Could not create system-audio WAV file: " + tmp.error()));
  auto path = *tmp / (std::string(kRecordingPrefix) + core::random_uuid() + "_system.wav");
  std::shared_ptr<platform::AudioHost> host;
  CaptureTimeouts timeouts;
  {
    std::lock_guard g(state.mu);
    if (state.capture) return core::fail(core::MavrelError::validation("A system-audio capture is already running."));
    if (!state.host) state.host = platform::make_pulse_audio_host();
    host = state.host;
    timeouts = state.timeouts;
  }
  auto handle = SystemAudioCapture::start(host, path, timeouts);
  if (!handle) return core::fail(core::MavrelError::transcription(handle.error()));
  SystemAudioStartResult result{utf8_lossy(path.string()), handle->started_at()};
  {
    std::unique_lock g(state.mu);
    if (!state.capture) {
      state.capture.emplace(std::move(*handle));
      return result;
    }
  }
  (void)SystemAudioCapture::stop(std::move(*handle));
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return core::fail(core::MavrelError::validation("A system-audio capture is already running."));
}

// Swapping the handle out under the lock means that of two simultaneous stops one gets the capture
// and the other is told none is running. The wait for the thread happens outside the lock. If it
// fails, the state is already empty, so a new capture can be started, and this function leaves the
// file in place.
core::Result<SystemAudioStopResult> stop_system_audio_capture(SystemAudioState& state) {
  std::optional<SystemAudioCapture> handle;
  {
    std::lock_guard g(state.mu);
    handle.swap(state.capture);
  }
  if (!handle) return core::fail(core::MavrelError::validation("No system-audio capture is running."));
  SystemAudioStopResult result{utf8_lossy(handle->path().string()), handle->started_at(), 0};
  auto peak = SystemAudioCapture::stop(std::move(*handle));
  if (!peak) return core::fail(core::MavrelError::transcription(peak.error()));
  result.peak = *peak;
  return result;
}

const core::Record<SystemAudioStartResult>& SystemAudioStartResult::record_spec() {
  using R = SystemAudioStartResult;
  static const auto spec = core::Record<R>("SystemAudioStart")
                               .required("path", &R::path)
                               .required("startedAtEpochMs", &R::started_at_epoch_ms);
  return spec;
}

const core::Record<SystemAudioStopResult>& SystemAudioStopResult::record_spec() {
  using R = SystemAudioStopResult;
  static const auto spec = core::Record<R>("SystemAudioStop")
                               .required("path", &R::path)
                               .required("startedAtEpochMs", &R::started_at_epoch_ms)
                               .required("peak", &R::peak);
  return spec;
}

const core::Record<SystemAudioSupport>& SystemAudioSupport::record_spec() {
  using R = SystemAudioSupport;
  static const auto spec = core::Record<R>("SystemAudioSupport", core::Absent::Omit)
                               .required("supported", &R::supported)
                               .field("reason", &R::reason);
  return spec;
}

nlohmann::json to_json(const SystemAudioStartResult& r) {
  return nlohmann::json{{"path", r.path}, {"startedAtEpochMs", r.started_at_epoch_ms}};
}

nlohmann::json to_json(const SystemAudioStopResult& r) {
  nlohmann::json peak = nullptr;
  // JSON has no infinity, so the peak of a capture with an infinite sample stays null.
  if (std::isfinite(r.peak)) {
    char buf[32];
    // Going through the shortest decimal text keeps the float's own digits: 0.1f widened directly
    // would give 0.10000000149011612, while this gives 0.1.
    auto w = std::to_chars(buf, buf + sizeof buf, r.peak);
    double d = 0;
    std::from_chars(buf, w.ptr, d);
    peak = d;
  }
  return nlohmann::json{{"path", r.path}, {"startedAtEpochMs", r.started_at_epoch_ms}, {"peak", peak}};
}

// The answer is fixed and queries no audio host.
SystemAudioSupport system_audio_support() {
  return SystemAudioSupport{false, "Meeting recording (system audio) is currently macOS-only."};
}

nlohmann::json system_audio_support_json() { return nlohmann::json(core::to_json_value(system_audio_support())); }

}  // namespace mv::transcription
