#include "modules/transcription/chunker.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "core/error.h"
#include "modules/transcription/text.h"

namespace mv::transcription {
namespace {

// A decimal number with optional sign, digits, optional point and optional exponent, nothing else.
std::optional<double> parse_decimal(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  std::string_view body = s.substr(i);
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.')) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return std::nullopt;
  return negative ? -v : v;
}

// Case-insensitive ASCII comparison for "n/a".
bool is_na(std::string_view s) {
  return s.size() == 3 && (s[0] == 'n' || s[0] == 'N') && s[1] == '/' && (s[2] == 'a' || s[2] == 'A');
}

}  // namespace

std::optional<double> parse_ffmpeg_duration(std::string_view text) {
  auto at = text.find("Duration:");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(at + 9);
  rest = rest.substr(0, rest.find(','));
  rest = trim_unicode(rest);
  if (is_na(rest)) return std::nullopt;
  std::vector<std::string_view> parts;
  while (true) {
    auto c = rest.find(':');
    parts.push_back(rest.substr(0, c));
    if (c == std::string_view::npos) break;
    rest.remove_prefix(c + 1);
  }
  if (parts.size() != 3) return std::nullopt;
  auto h = parse_decimal(trim_unicode(parts[0]));
  auto m = parse_decimal(parts[1]);
  auto sec = parse_decimal(parts[2]);
  if (!h || !m || !sec) return std::nullopt;
  return *h * 3600 + *m * 60 + *sec;
}

namespace {

std::expected<std::optional<double>, std::string> probe_once(const Ffmpeg& ffmpeg, const std::string& path) {
  auto r = ffmpeg.capture({"-i", path, "-f", "null", "-"});
  if (!r) {
    if (r.error().kind == FfmpegFailure::Kind::Locate) {
      return std::unexpected("Couldn't locate bundled ffmpeg: " + r.error().reason +
                             ". Try reinstalling Mavrel Vuvod.");
    }
    return std::unexpected("Failed to run ffmpeg probe: " + r.error().reason);
  }
  return parse_ffmpeg_duration(utf8_lossy(r->err));
}

std::string absolute_text(const std::filesystem::path& p) {
  std::error_code ec;
  auto a = std::filesystem::absolute(p, ec);
  return ec ? p.string() : a.string();
}

}  // namespace

namespace {

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::optional<double> wav_header_duration(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::error_code ec;
  auto file_size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  unsigned char riff[12];
  if (!f.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return std::nullopt;
  std::uint16_t format = 0, block_align = 0;
  std::uint32_t sample_rate = 0;
  bool have_fmt = false;
  std::uint64_t pos = 12;
  // Walk the chunks up to "data"; a few are enough in any file a converter writes.
  for (int guard = 0; guard < 64; ++guard) {
    unsigned char head[8];
    if (!f.read(reinterpret_cast<char*>(head), 8)) return std::nullopt;
    std::uint32_t size = le32(head + 4);
    // Chunks are padded to an even length; in 32 bits the padding of 0xFFFFFFFF would wrap to 0.
    std::uint64_t padded = std::uint64_t{size} + (size & 1);
    pos += 8;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      if (size < 16) return std::nullopt;
      unsigned char fmt[16];
      if (!f.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
      format = le16(fmt);
      sample_rate = le32(fmt + 4);
      block_align = le16(fmt + 12);
      have_fmt = true;
      f.seekg(static_cast<std::streamoff>(padded - 16), std::ios::cur);
    } else if (std::memcmp(head, "data", 4) == 0) {
      // Plain PCM or float samples only: there the length is the sample count. A size that is
      // unset or runs past the end (a recording cut short) is left to the decoder.
      bool pcm = format == 1 || format == 3 || format == 0xFFFE;
      if (!have_fmt || !pcm || sample_rate == 0 || block_align == 0) return std::nullopt;
      if (size == 0 || pos + size > file_size) return std::nullopt;
      std::uint64_t frames = size / block_align;  // a partial frame at the end holds no sample
      return static_cast<double>(frames) / static_cast<double>(sample_rate);
    } else {
      f.seekg(static_cast<std::streamoff>(padded), std::ios::cur);
    }
    pos += padded;
    if (!f || pos > file_size) return std::nullopt;
  }
  return std::nullopt;
}

std::expected<double, std::string> probe_audio_duration(const Ffmpeg& ffmpeg, const std::filesystem::path& path,
                                                        const std::filesystem::path& work_folder) {
  std::string in = absolute_text(path);
  auto first = probe_once(ffmpeg, in);
  if (!first) return std::unexpected(first.error());
  if (*first) return **first;

  std::string stem = file_stem_text(path, "audio");
  std::string ext = file_extension_text(path, "webm");
  auto out = work_folder / (stem + "_fixed." + ext);
  if (!is_valid_utf8(out.string())) return std::unexpected("Invalid remux output path " + utf8_lossy(out.string()));
  auto remux = ffmpeg.capture({"-i", in, "-c", "copy", "-y", out.string()});
  if (!remux) {
    if (remux.error().kind == FfmpegFailure::Kind::Locate) {
      return std::unexpected("Couldn't locate bundled ffmpeg: " + remux.error().reason);
    }
    return std::unexpected("Failed to run ffmpeg remux: " + remux.error().reason);
  }
  if (!remux->succeeded()) {
    return std::unexpected("ffmpeg remux failed (exit " + exit_status_text(remux->exit_code) +
                           "): " + stderr_tail(remux->err, true));
  }
  auto second = probe_once(ffmpeg, out.string());
  std::error_code ec;
  std::filesystem::remove(out, ec);
  if (!second) return std::unexpected(second.error());
  if (*second) return **second;
  return std::unexpected(
      std::string("ffmpeg could not determine duration even after remux \xE2\x80\x94 file may be corrupt"));
}

std::expected<ChunkPlan, std::string> plan_chunks(std::uint64_t size, double d, double limit) {
  if (size == 0) return std::unexpected(std::string("Input file is empty"));
  if (!(d > 0)) return std::unexpected(std::string("Input file reports zero duration"));
  double chunk_secs = limit * 1024 * 1024 * d * 0.9 / static_cast<double>(size);
  if (!(chunk_secs > 0)) return std::unexpected(std::string("Computed chunk duration is non-positive"));
  double n = std::ceil(d / chunk_secs);
  std::uint64_t count;
  if (!(n > 0)) {
    count = 0;
  } else if (n >= 18446744073709551615.0) {
    count = std::numeric_limits<std::uint64_t>::max();
  } else {
    count = static_cast<std::uint64_t>(n);
  }
  // Far more chunks than any recording needs means a limit far below the file's size; cutting
  // them would fill the disk with empty files.
  if (count > 10000) return std::unexpected("Computed chunk count too large (" + std::to_string(count) + ")");
  return ChunkPlan{d, chunk_secs, count};
}

namespace {

// The chunk files "<stem>_chunk_<k>.<ext>" (k from 1) that one segmenting run wrote into
// `folder`, in order. On failure nothing of the run is left; the error is empty when another
// way may still work (the run itself failed), else the text of a failure no other run avoids.
std::expected<std::vector<std::filesystem::path>, std::string> cut_in_one_run(
    const Ffmpeg& ffmpeg, const std::string& in, const std::string& len, const std::filesystem::path& folder,
    const std::string& stem, const std::string& ext, std::uint64_t planned) {
  auto chunk_path = [&](std::uint64_t k) { return folder / (stem + "_chunk_" + std::to_string(k) + "." + ext); };
  auto first = chunk_path(1).string();
  if (!is_valid_utf8(first)) return std::unexpected("Invalid output path " + utf8_lossy(first));
  // The muxer numbers its files through a printf-like pattern: a "%" of the name is doubled.
  auto escaped = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      out += c;
      if (c == '%') out += '%';
    }
    return out;
  };
  std::string pattern = escaped((folder / (stem + "_chunk_")).string()) + "%d." + escaped(ext);
  auto r = ffmpeg.capture({"-i", in, "-f", "segment", "-segment_time", len, "-segment_start_number", "1",
                           "-reset_timestamps", "1", "-c", "copy", "-y", pattern});
  if (!r && r.error().kind == FfmpegFailure::Kind::Locate)
    return std::unexpected("Couldn't locate bundled ffmpeg: " + r.error().reason);
  std::vector<std::filesystem::path> paths;
  // The files are named in order; the plan's count is the most there can be, give or take
  // the rounding of the last cut.
  for (std::uint64_t k = 1; k <= planned + 1; ++k) {
    auto p = chunk_path(k);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) break;
    paths.push_back(std::move(p));
  }
  if (r && r->succeeded() && !paths.empty()) return paths;
  remove_temp_files(paths);
  return std::unexpected(std::string());
}

}  // namespace

std::expected<Chunks, std::string> cut_audio_chunks(const Ffmpeg& ffmpeg, const std::filesystem::path& path,
                                                    double limit, const std::filesystem::path& work_folder) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected("Failed to read file metadata: " + core::io_error_text(ec));
  if (size == 0) return std::unexpected(std::string("Input file is empty"));
  // A WAV file states its length in its header; anything else is decoded once to learn it.
  std::expected<double, std::string> d;
  if (auto header = wav_header_duration(path))
    d = *header;
  else
    d = probe_audio_duration(ffmpeg, path, work_folder);
  if (!d) return std::unexpected(d.error());
  auto plan = plan_chunks(size, *d, limit);
  if (!plan) return std::unexpected(plan.error());

  std::string in = absolute_text(path);
  std::string stem = file_stem_text(path, "audio");
  std::string ext = file_extension_text(path, "wav");
  std::string len = fixed_decimals(plan->chunk_secs, 3);
  auto chunk_path = [&](std::uint64_t k) { return work_folder / (stem + "_chunk_" + std::to_string(k) + "." + ext); };

  // One ffmpeg run cuts every chunk: the segment muxer starts a new file at each multiple of
  // the chunk length, so chunks neither overlap nor leave gaps. Starting ffmpeg once per chunk
  // costs more than copying the samples.
  // The cut points are given to the microsecond, so that the rounding of the length never adds
  // a sliver of a chunk at the end.
  auto segmented = cut_in_one_run(ffmpeg, in, fixed_decimals(plan->chunk_secs, 6), work_folder, stem, ext, plan->count);
  if (segmented) {
    Chunks chunks;
    chunks.chunk_secs = plan->chunk_secs;
    chunks.paths = std::move(*segmented);
    return chunks;
  }
  if (!segmented.error().empty()) {
    return std::unexpected("ffmpeg failed to create chunk 1/" + std::to_string(plan->count) + ": " + segmented.error());
  }

  // A format the segment muxer cannot write: one run per chunk.
  Chunks chunks;
  chunks.chunk_secs = plan->chunk_secs;
  for (std::uint64_t i = 0; i < plan->count; ++i) {
    std::string number = std::to_string(i + 1);
    auto out = chunk_path(i + 1);
    std::string failure;
    if (!is_valid_utf8(out.string())) {
      failure = "Invalid output path " + utf8_lossy(out.string());
    } else {
      std::string start = fixed_decimals(static_cast<double>(i) * plan->chunk_secs, 3);
      auto r = ffmpeg.capture({"-ss", start, "-t", len, "-i", in, "-c", "copy", "-y", out.string()});
      if (!r) {
        failure = (r.error().kind == FfmpegFailure::Kind::Locate ? "Couldn't locate bundled ffmpeg: "
                                                                 : "Failed to run ffmpeg: ") +
                  r.error().reason;
      } else if (!r->succeeded()) {
        failure = "exit status " + exit_status_text(r->exit_code) + ": " + stderr_tail(r->err, false);
        std::filesystem::remove(out, ec);
      }
    }
    if (!failure.empty()) {
      remove_temp_files(chunks.paths);
      return std::unexpected("ffmpeg failed to create chunk " + number + "/" + std::to_string(plan->count) + ": " +
                             failure);
    }
    chunks.paths.push_back(out);
  }
  return chunks;
}

void remove_temp_files(const std::vector<std::filesystem::path>& paths) {
  for (const auto& p : paths) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
  }
}

TranscriptionResult merge_chunk_transcripts(const std::vector<TranscriptionResult>& results,
                                            const std::vector<double>& offsets) {
  TranscriptionResult merged;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (i) merged.text += "\n\n";
    merged.text += results[i].text;
    double offset = i < offsets.size() ? offsets[i] : 0;
    for (const auto& s : results[i].segments) {
      merged.segments.push_back(TranscriptSegment{s.start + offset, s.end + offset, s.speaker, s.text});
    }
  }
  return merged;
}

}  // namespace mv::transcription
