#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace mv::platform {

enum class SampleFormat { I8, I16, I24, I32, I64, U8, U16, U24, U32, U64, F32, F64, DsdU8, DsdU16, DsdU32 };
// "I8", "I16", …, "DsdU32".
std::string_view sample_format_name(SampleFormat f);

// The mix format of an output device.
struct OutputConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  SampleFormat format = SampleFormat::F32;
};

// Called on the audio library's stream thread: one buffer of interleaved samples at a time,
// and stream faults.
struct StreamCallbacks {
  std::function<void(std::span<const float>)> on_f32;
  std::function<void(std::span<const std::int16_t>)> on_i16;
  std::function<void(const std::string&)> on_error;
};

// A capture stream; once its destructor has returned no callback of it runs any more.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  virtual std::expected<void, std::string> start() = 0;
};

// An output device whose played audio can be captured.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual std::expected<OutputConfig, std::string> default_output_config() = 0;
  // A stream delivering what the device plays, in `format` (F32 or I16).
  virtual std::expected<std::unique_ptr<AudioStream>, std::string> build_capture_stream(const OutputConfig& config,
                                                                                        SampleFormat format,
                                                                                        StreamCallbacks callbacks) = 0;
};

class AudioHost {
 public:
  virtual ~AudioHost() = default;
  // The default output device; a null device when the system has none. The error says why
  // the sound system could not be asked at all.
  virtual std::expected<std::unique_ptr<AudioDevice>, std::string> default_output_device() = 0;
};

// The PulseAudio host (also served by PipeWire's Pulse server): the default sink, captured
// through its monitor source.
std::shared_ptr<AudioHost> make_pulse_audio_host();

}  // namespace mv::platform
