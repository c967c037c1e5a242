/*
 * Turns one audio file into a transcript, whole or in pieces. The file is first normalized, with a
 * work folder for converted output, and then measured; within the limit it goes to the provider in
 * a single request, otherwise chunks are cut, sent one by one in order, and merged. The first
 * failing step ends the run with its error, and transcripts already gathered from earlier chunks
 * are dropped.
 */
#include "modules/transcription/pipeline.h"

#include <iostream>
#include <system_error>

#include "modules/transcription/chunker.h"
#include "modules/transcription/text.h"
#include "modules/transcription/work_folder.h"

namespace mv::transcription {

core::Result<TranscriptionResult> transcribe_audio_file(const Ffmpeg& ffmpeg, const ProviderContext& providers,
                                                        const std::string& provider, const std::string& model,
                                                        const std::string& api_key, const std::string& file_path,
                                                        double limit_mb, const std::optional<std::string>& endpoint) {
  auto work = WorkFolder::create();
  if (!work)
    return core::fail(core::MavrelError::transcription("Cannot prepare the temporary folder: " + work.error()));

  // The work folder (and with it every converted file and chunk) goes when `work` does.
  auto normalized = normalize_audio(ffmpeg, file_path, work->path());
  if (!normalized) return core::fail(core::MavrelError::transcription(normalized.error()));
  std::string path = normalized->path.string();
  if (!is_valid_utf8(path)) return core::fail(core::MavrelError::validation("Invalid normalized audio path"));

  std::error_code ec;
  auto size = std::filesystem::file_size(normalized->path, ec);
  if (ec) return core::fail(core::error_from_io(ec));
  // The factor is 1/1048576, so the limit counts in units of 1024 times 1024 bytes: 26214400 bytes
  // give exactly 25.0, and a limit of 25 still sends that file whole. The size is that of the
  // normalized file, which can differ a lot from the input's.
  double size_mb = static_cast<double>(size) * 9.5367431640625e-07;
  if (limit_mb >= size_mb) {
    auto p = create_transcription_provider(providers, provider, api_key, model, endpoint);
    if (!p) return core::fail(p.error());
    return (*p)->transcribe(path);
  }

  auto chunks = cut_audio_chunks(ffmpeg, normalized->path, limit_mb, work->path());
  if (!chunks) return core::fail(core::MavrelError::chunking(chunks.error()));
  std::vector<TranscriptionResult> results;
  std::vector<double> offsets;
  std::size_t n = chunks->paths.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::string chunk = chunks->paths[k].string();
    if (!is_valid_utf8(chunk)) {
      remove_temp_files(chunks->paths);
      return core::fail(core::MavrelError::validation("Invalid chunk path"));
    }
    auto p = create_transcription_provider(providers, provider, api_key, model, endpoint);
    if (!p) {
      remove_temp_files(chunks->paths);
      return core::fail(p.error());
    }
    auto r = (*p)->transcribe(chunk);
    if (!r) {
      std::cerr << "[mavrel-vault] transcription chunk " << (k + 1) << "/" << n
                << " failed: " << core::describe_error(r.error()) << "\n";
      remove_temp_files(chunks->paths);
      return core::fail(r.error());
    }
    results.push_back(std::move(*r));
    // Chunk k is taken to start at k times the chunk length: with 600-second chunks the offsets
    // are 0, 600 and 1200. results and offsets grow together, so an index means the same chunk in
    // both.
    offsets.push_back(static_cast<double>(k) * chunks->chunk_secs);
  }
  remove_temp_files(chunks->paths);
  return merge_chunk_transcripts(results, offsets);
}

}  // namespace mv::transcription
