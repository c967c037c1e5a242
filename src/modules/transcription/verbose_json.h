#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace mv::transcription {

// One timed piece of a transcript; times in seconds from the start of the file sent.
struct TranscriptSegment {
  double start = 0;
  double end = 0;
  std::optional<std::string> speaker;
  std::string text;
};

struct TranscriptionResult {
  std::string text;
  std::vector<TranscriptSegment> segments;
};

// Reads the body of a successful "verbose_json" reply: "text" is required; segments come from
// "segments", else from speaker-labelled "words".
core::Result<TranscriptionResult> parse_verbose_json_transcript(std::string_view body);

// {"text", "segments": [{"start", "end", "speaker" (null when none), "text"}]}; a time that
// is not finite is written as null.
nlohmann::json transcription_result_to_json(const TranscriptionResult& r);

}  // namespace mv::transcription
