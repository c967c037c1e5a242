#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/transcription/normalize.h"
#include "modules/transcription/verbose_json.h"

namespace mv::transcription {

// Seconds from ffmpeg's "Duration: hh:mm:ss.xx," line, or none ("N/A", malformed, absent).
std::optional<double> parse_ffmpeg_duration(std::string_view err_text);

// Duration of `path` by a decoding probe; when ffmpeg reports none, the file is remuxed once to
// "<stem>_fixed.<ext>" in `work_folder` and probed again. The error is a plain text.
std::expected<double, std::string> probe_audio_duration(const Ffmpeg& ffmpeg, const std::filesystem::path& path,
                                                        const std::filesystem::path& work_folder);

// Seconds of a PCM (or float) WAV file from its header: the data chunk's sample frames over the
// sample rate. None for any other file, or a header that is missing, odd or runs past the end.
std::optional<double> wav_header_duration(const std::filesystem::path& path);

struct ChunkPlan {
  double duration = 0;      // seconds of the whole file
  double chunk_secs = 0;    // length of every chunk
  std::uint64_t count = 0;  // number of chunks
};

// The chunk length that keeps each chunk at about 90 % of `limit_mb` for a file of `size`
// bytes and `duration` seconds. Errors as `cut_audio_chunks` words them.
std::expected<ChunkPlan, std::string> plan_chunks(std::uint64_t size, double duration, double limit_mb);

struct Chunks {
  std::vector<std::filesystem::path> paths;
  double chunk_secs = 0;
};

// Cuts `path` without re-encoding into "<stem>_chunk_<k>.<ext>" files in `work_folder`.
// The length comes from the header of a WAV file, else from `probe_audio_duration`. On failure
// the chunks made so far are deleted.
std::expected<Chunks, std::string> cut_audio_chunks(const Ffmpeg& ffmpeg, const std::filesystem::path& path,
                                                    double limit_mb, const std::filesystem::path& work_folder);

// Deletes each file, ignoring every error.
void remove_temp_files(const std::vector<std::filesystem::path>& paths);

// Joins the chunk transcripts: texts with "\n\n", segments shifted by each chunk's offset
// (where the chunk was cut in the whole recording).
TranscriptionResult merge_chunk_transcripts(const std::vector<TranscriptionResult>& results,
                                            const std::vector<double>& offsets);

}  // namespace mv::transcription
