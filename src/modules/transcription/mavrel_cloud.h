#pragma once

#include <string_view>

#include "modules/transcription/provider.h"

namespace mv::transcription {

// The cloud service's speech-to-text endpoint, over the shared 300-second client.
class MavrelCloudTranscriber final : public TranscriptionProvider {
 public:
  MavrelCloudTranscriber(const ProviderContext& ctx, std::string api_key, std::string model, std::string endpoint)
      : ctx_(ctx), api_key_(std::move(api_key)), model_(std::move(model)), endpoint_(std::move(endpoint)) {}
  core::Result<TranscriptionResult> transcribe(const std::string& path) const override;
  bool is_configured() const override;

 private:
  const ProviderContext& ctx_;
  std::string api_key_;
  std::string model_;
  std::string endpoint_;
};

// Endpoint without trailing "/" and one trailing "/v1", then "/v1/audio/transcriptions".
std::string cloud_transcription_url(std::string_view endpoint);

}  // namespace mv::transcription
