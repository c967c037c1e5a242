/*
 * Writes interleaved 16-bit samples to a WAV file through libsndfile. `create` opens the
 * descriptor itself, to control the mode and link handling, and then hands it to the library. Each
 * `write` passes on whole frames and keeps an incomplete one in `pending_` for the next call.
 * `finalize` closes the file and reports the result; after it, `write` returns false and a second
 * `finalize` is an error.
 */
#include "platform/wav_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <sndfile.h>

#include <system_error>
#include <vector>

#include "core/error.h"

namespace mv::platform {

std::expected<std::unique_ptr<WavWriter>, std::string> WavWriter::create(const std::filesystem::path& path,
                                                                         std::uint16_t channels,
                                                                         std::uint32_t sample_rate) {
  // Zero must be refused here because `write` takes a remainder by the channel count.
  if (channels == 0) return std::unexpected(std::string("a WAV file needs at least one channel"));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(core::io_error_text(std::error_code(errno, std::generic_category())));
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = static_cast<int>(sample_rate);
  info.format = (channels > 2 ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  // With SF_TRUE the library owns the descriptor from here on, so sf_close also closes it.
  SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, /*close_desc=*/SF_TRUE);
  if (!f) {
    // There is no handle to ask after a failed open; a null one makes sf_strerror report that
    // failure.
    std::string text = sf_strerror(nullptr);
    ::close(fd);
    return std::unexpected(text);
  }
  if (channels > 2) {
    // Channel positions in the order of the extensible header's mask bits, so the mask has
    // exactly the lowest n bits set.
    static constexpr int kOrder[] = {SF_CHANNEL_MAP_LEFT,
                                     SF_CHANNEL_MAP_RIGHT,
                                     SF_CHANNEL_MAP_CENTER,
                                     SF_CHANNEL_MAP_LFE,
                                     SF_CHANNEL_MAP_REAR_LEFT,
                                     SF_CHANNEL_MAP_REAR_RIGHT,
                                     SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER,
                                     SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER,
                                     SF_CHANNEL_MAP_REAR_CENTER,
                                     SF_CHANNEL_MAP_SIDE_LEFT,
                                     SF_CHANNEL_MAP_SIDE_RIGHT,
                                     SF_CHANNEL_MAP_TOP_CENTER,
                                     SF_CHANNEL_MAP_TOP_FRONT_LEFT,
                                     SF_CHANNEL_MAP_TOP_FRONT_CENTER,
                                     SF_CHANNEL_MAP_TOP_FRONT_RIGHT,
                                     SF_CHANNEL_MAP_TOP_REAR_LEFT,
                                     SF_CHANNEL_MAP_TOP_REAR_CENTER,
                                     SF_CHANNEL_MAP_TOP_REAR_RIGHT};
    // The table has 18 entries, so a larger count would read past its end. Six channels take the
    // first six: left, right, center, LFE, rear left, rear right.
    if (channels <= 18) {
      std::vector<int> map(kOrder, kOrder + channels);
      sf_command(f, SFC_SET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int)));
    }
  }
  return std::unique_ptr<WavWriter>(new WavWriter(f, channels));
}

WavWriter::~WavWriter() {
  // `finalize` sets `file_` to null, which keeps the handle from being closed twice.
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

bool WavWriter::write(std::span<const std::int16_t> samples) {
  if (!file_) return false;
  const std::int16_t* data = samples.data();
  std::size_t count = samples.size();
  // Samples left from the previous call must come first, so the new ones are joined behind them
  // and the joined buffer is written.
  if (!pending_.empty()) {
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    data = pending_.data();
    count = pending_.size();
  }
  // With 2 channels and 7 samples, 7 - 7 % 2 = 6 are written and 1 waits.
  std::size_t whole = count - count % channels_;
  bool ok = true;
  if (whole > 0) {
    auto n = sf_write_short(static_cast<SNDFILE*>(file_), data, static_cast<sf_count_t>(whole));
    ok = n == static_cast<sf_count_t>(whole);
  }
  // `data` may point into `pending_`, so the rest is copied out before the swap replaces that
  // buffer.
  std::vector<std::int16_t> rest(data + whole, data + count);
  pending_.swap(rest);
  return ok;
}

std::expected<void, std::string> WavWriter::finalize() {
  if (!file_) return std::unexpected(std::string("already finalized"));
  auto* f = static_cast<SNDFILE*>(file_);
  // Cleared before closing, so the destructor leaves the handle alone even when sf_close reports
  // an error.
  file_ = nullptr;
  sf_write_sync(f);
  int rc = sf_close(f);
  if (rc != 0) return std::unexpected(std::string(sf_error_number(rc)));
  return {};
}

}  // namespace mv::platform
