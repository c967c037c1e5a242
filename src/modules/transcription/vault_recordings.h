#pragma once

#include <optional>
#include <string>

#include "core/error.h"

namespace mv::transcription {

struct SaveRecordingRequest {
  std::string source_path;
  std::string patient_folder;
  std::string specialty;
  std::string episode_name;
  std::string vault_path;
  std::optional<std::string> target_filename;
  std::optional<std::string> transcript;
};

// Moves a recording into <vault>/<patient>/<specialty>/<episode>/Recordings under the wanted
// name (or "<%Y%m%d_%H%M%S>_recording") with the source's extension, writes the trimmed
// transcript beside it as "<stem>.txt", removes the source and gives the stored path. A name
// already taken by a recording or transcript is never replaced: "<stem> (2)", "<stem> (3)", …
// are tried instead.
core::Result<std::string> save_recording_to_vault(const SaveRecordingRequest& req);

}  // namespace mv::transcription
