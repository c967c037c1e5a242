#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mv::platform {

// A 16-bit integer PCM WAV file: the plain format chunk for one or two channels, the
// extensible one (channel mask: the lowest min(n, 18) bits) for more. Sizes are written by
// `finalize`; a writer dropped without it still closes its file.
class WavWriter {
 public:
  // Creates (or truncates) the file with mode 0600, never following a link.
  static std::expected<std::unique_ptr<WavWriter>, std::string> create(const std::filesystem::path& path,
                                                                       std::uint16_t channels,
                                                                       std::uint32_t sample_rate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Interleaved samples; false when the write failed.
  bool write(std::span<const std::int16_t> samples);
  std::expected<void, std::string> finalize();

 private:
  WavWriter(void* file, std::uint16_t channels) : file_(file), channels_(channels) {}
  void* file_;  // SNDFILE*
  std::uint16_t channels_;
  // Samples of an unfinished frame, written once the frame is complete.
  std::vector<std::int16_t> pending_;
};

}  // namespace mv::platform
