/*
 * Turns the JSON reply of a transcription service into a text with timed, optionally
 * speaker-labelled segments. The body passes through three stages: JSON text to a tree, the tree
 * to reply structs private to this code, and those to the public result types. The private structs
 * read leniently, so an odd member in a reply doesn't sink the whole transcript, while the public
 * types mark most of their fields as required. Segments sent by the service win; words are grouped
 * into segments only when there are none.
 */
#include "modules/transcription/verbose_json.h"

#include "core/json_node.h"
#include "modules/transcription/text.h"

namespace mv::transcription {

const core::Record<TranscriptSegment>& TranscriptSegment::record_spec() {
  // Built on the first call and shared afterwards; a function-local static is initialised once
  // even when several threads arrive together. The speaker is the one field not required, since a
  // segment may have none.
  static const auto spec = core::Record<TranscriptSegment>("TranscriptSegment")
                               .required("start", &TranscriptSegment::start)
                               .required("end", &TranscriptSegment::end)
                               .field("speaker", &TranscriptSegment::speaker)
                               .required("text", &TranscriptSegment::text);
  return spec;
}

const core::Record<TranscriptionResult>& TranscriptionResult::record_spec() {
  static const auto spec = core::Record<TranscriptionResult>("TranscriptionResult")
                               .required("text", &TranscriptionResult::text)
                               .required("segments", &TranscriptionResult::segments);
  return spec;
}

namespace {

// The reply as the services write it; members of another kind than expected read as absent.
struct ReplySegment {
  // A time that can't be read stays 0, and the segment is still passed on.
  double start = 0;
  double end = 0;
  std::optional<std::string> speaker_id;
  std::optional<std::string> speaker;
  std::string text;
  static const core::Record<ReplySegment>& record_spec() {
    static const auto spec = core::Record<ReplySegment>("ReplySegment")
                                 .field("start", &ReplySegment::start)
                                 .field("end", &ReplySegment::end)
                                 .field("speaker_id", &ReplySegment::speaker_id)
                                 .field("speaker", &ReplySegment::speaker)
                                 .field("text", &ReplySegment::text)
                                 .json_lenient();
    return spec;
  }
};
struct ReplyWord {
  std::string word;
  std::optional<std::string> speaker_id;
  double start = 0;
  double end = 0;
  static const core::Record<ReplyWord>& record_spec() {
    static const auto spec = core::Record<ReplyWord>("ReplyWord")
                                 .field("word", &ReplyWord::word)
                                 .field("speaker_id", &ReplyWord::speaker_id)
                                 .field("start", &ReplyWord::start)
                                 .field("end", &ReplyWord::end)
                                 .json_lenient();
    return spec;
  }
};
struct VerboseReply {
  // Optional so that a missing text can be told from an empty one: an empty transcript is
  // accepted, a missing one is an error.
  std::optional<std::string> text;
  std::vector<ReplySegment> segments;
  std::vector<ReplyWord> words;
  static const core::Record<VerboseReply>& record_spec() {
    static const auto spec = core::Record<VerboseReply>("VerboseReply")
                                 .field("text", &VerboseReply::text)
                                 .field("segments", &VerboseReply::segments)
                                 .field("words", &VerboseReply::words)
                                 .json_lenient();
    return spec;
  }
};

// Blankness is judged on the trimmed label, but the label is returned untrimmed.
std::optional<std::string> speaker_of(const std::optional<std::string>& s) {
  if (s && !trim_unicode(*s).empty()) return s;
  return std::nullopt;
}

}  // namespace

core::Result<TranscriptionResult> parse_verbose_json_transcript(std::string_view body) {
  auto parsed = core::parse_json_text(core::without_bom(body));
  if (!parsed) return core::fail(core::MavrelError::parse("Failed to parse JSON: " + parsed.error()));
  auto reply = core::from_json_value<VerboseReply>(*parsed);
  if (!reply || !reply->text) {
    return core::fail(core::MavrelError::transcription("Transcription response did not contain 'text' field."));
  }
  TranscriptionResult result{std::move(*reply->text), {}};

  if (!reply->segments.empty()) {
    for (auto& el : reply->segments) {
      // The speaker is "speaker_id" when that is a text, else "speaker"; a blank one is none.
      auto speaker = speaker_of(el.speaker_id ? el.speaker_id : el.speaker);
      // Segments with blank text are kept, so the result has as many entries as the reply.
      result.segments.push_back({el.start, el.end, std::move(speaker), std::string(trim_unicode(el.text))});
    }
    return result;
  }

  // Speaker-labelled words: runs of one speaker make a segment.
  std::vector<TranscriptSegment> built;
  bool any_speaker = false;
  for (auto& el : reply->words) {
    std::string word(trim_unicode(el.word));
    if (word.empty()) continue;
    auto speaker = speaker_of(el.speaker_id);
    // Two words without a speaker compare equal too, so unlabelled runs also join. Example: A "Hi"
    // 0–0.4, A "there" 0.5–0.9, B "Yes" 1.0–1.2 give "Hi there" 0–0.9 for A and "Yes" 1.0–1.2 for
    // B.
    if (!built.empty() && built.back().speaker == speaker) {
      built.back().text += " " + word;
      built.back().end = el.end;
    } else {
      // Must be read before the speaker is moved into the new segment below.
      if (speaker) any_speaker = true;
      built.push_back(TranscriptSegment{el.start, el.end, std::move(speaker), std::move(word)});
    }
  }
  // Without a single label the grouping says nothing about speakers, so it is dropped and the
  // segments stay empty.
  if (any_speaker) result.segments = std::move(built);
  return result;
}

}  // namespace mv::transcription
