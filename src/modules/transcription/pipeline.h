#pragma once

#include <optional>
#include <string>

#include "core/error.h"
#include "modules/transcription/normalize.h"
#include "modules/transcription/provider.h"
#include "modules/transcription/verbose_json.h"

namespace mv::transcription {

// Converts when needed, sends a file within `limit_mb` whole, else cuts it into chunks that
// are transcribed one after another and merged with their timestamps shifted by where each
// chunk was cut. Intermediate files are deleted in every outcome.
core::Result<TranscriptionResult> transcribe_audio_file(const Ffmpeg& ffmpeg, const ProviderContext& providers,
                                                        const std::string& provider, const std::string& model,
                                                        const std::string& api_key, const std::string& file_path,
                                                        double limit_mb, const std::optional<std::string>& endpoint);

}  // namespace mv::transcription
