#pragma once

#include "modules/transcription/provider.h"

namespace mv::transcription {

// Groq's OpenAI-compatible audio transcriptions; a new client per call (120 s).
class GroqTranscriber final : public TranscriptionProvider {
 public:
  GroqTranscriber(const ProviderContext& ctx, std::string api_key, std::string model)
      : ctx_(ctx), api_key_(std::move(api_key)), model_(std::move(model)) {}
  core::Result<TranscriptionResult> transcribe(const std::string& path) const override;
  bool is_configured() const override;

 private:
  const ProviderContext& ctx_;
  std::string api_key_;
  std::string model_;
};

}  // namespace mv::transcription
