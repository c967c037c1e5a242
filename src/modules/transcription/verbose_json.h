#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/record.h"

namespace mv::transcription {

// One timed piece of a transcript; times in seconds from the start of the file sent.
struct TranscriptSegment {
  double start = 0;
  double end = 0;
  std::optional<std::string> speaker;  // written as null when none
  std::string text;
  static const core::Record<TranscriptSegment>& record_spec();
};

// A time that is not finite is written as null.
struct TranscriptionResult {
  std::string text;
  std::vector<TranscriptSegment> segments;
  static const core::Record<TranscriptionResult>& record_spec();
};

// Reads the body of a successful "verbose_json" reply: "text" is required; segments come from
// "segments", else from speaker-labelled "words".
core::Result<TranscriptionResult> parse_verbose_json_transcript(std::string_view body);

}  // namespace mv::transcription
