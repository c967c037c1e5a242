#include "modules/transcription/verbose_json.h"

#include "core/json_node.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "modules/transcription/text.h"

namespace mv::transcription {
namespace {

double number_or_zero(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return 0;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return 0;
  return it->get<double>();
}

const std::string* string_member(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

}  // namespace

core::Result<TranscriptionResult> parse_verbose_json_transcript(std::string_view body) {
  auto parsed = core::parse_json_text(core::without_bom(body));
  if (!parsed) return core::fail(core::MavrelError::parse("Failed to parse JSON: " + parsed.error()));
  const nlohmann::json& doc = *parsed;
  const std::string* text = string_member(doc, "text");
  if (!text) {
    return core::fail(core::MavrelError::transcription("Transcription response did not contain 'text' field."));
  }
  TranscriptionResult result{*text, {}};

  auto segs = doc.find("segments");
  if (segs != doc.end() && segs->is_array() && !segs->empty()) {
    for (const auto& el : *segs) {
      TranscriptSegment s;
      s.start = number_or_zero(el, "start");
      s.end = number_or_zero(el, "end");
      const std::string* candidate = string_member(el, "speaker_id");
      if (!candidate) candidate = string_member(el, "speaker");
      if (candidate && !trim_unicode(*candidate).empty()) s.speaker = *candidate;
      if (const std::string* t = string_member(el, "text")) s.text = std::string(trim_unicode(*t));
      result.segments.push_back(std::move(s));
    }
    return result;
  }

  auto words = doc.find("words");
  if (words != doc.end() && words->is_array()) {
    std::vector<TranscriptSegment> built;
    bool any_speaker = false;
    for (const auto& el : *words) {
      std::string word;
      if (const std::string* w = string_member(el, "word")) word = std::string(trim_unicode(*w));
      if (word.empty()) continue;
      std::optional<std::string> speaker;
      if (const std::string* sp = string_member(el, "speaker_id"); sp && !trim_unicode(*sp).empty()) speaker = *sp;
      double start = number_or_zero(el, "start");
      double end = number_or_zero(el, "end");
      if (!built.empty() && built.back().speaker == speaker) {
        built.back().text += " " + word;
        built.back().end = end;
      } else {
        if (speaker) any_speaker = true;
        built.push_back(TranscriptSegment{start, end, std::move(speaker), std::move(word)});
      }
    }
    if (any_speaker) result.segments = std::move(built);
  }
  return result;
}

nlohmann::json transcription_result_to_json(const TranscriptionResult& r) {
  auto time = [](double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); };
  nlohmann::json segments = nlohmann::json::array();
  for (const auto& s : r.segments) {
    segments.push_back({{"start", time(s.start)},
                        {"end", time(s.end)},
                        {"speaker", s.speaker ? nlohmann::json(*s.speaker) : nlohmann::json(nullptr)},
                        {"text", s.text}});
  }
  return nlohmann::json{{"text", r.text}, {"segments", std::move(segments)}};
}

}  // namespace mv::transcription
