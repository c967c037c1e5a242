#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/error.h"
#include "modules/transcription/stt_http.h"
#include "modules/transcription/verbose_json.h"

namespace mv::transcription {

// A speech-to-text service: sends one audio file, gives its transcript.
class TranscriptionProvider {
 public:
  virtual ~TranscriptionProvider() = default;
  virtual core::Result<TranscriptionResult> transcribe(const std::string& path) const = 0;
  virtual bool is_configured() const = 0;
};

// The process-wide cloud speech-to-text client (300-second time-out): filled by the first
// cloud transcription whose client could be built, then kept for the whole process.
struct CloudSttClientCell {
  std::mutex mu;
  std::shared_ptr<SttHttpClient> client;
};

// What providers need from around them. Base addresses are replaceable for tests only.
struct ProviderContext {
  CloudSttClientCell* cloud_cell = nullptr;
  std::string groq_base = "https://api.groq.com";
  // Builds an HTTP client with a time-out; the default is libcurl.
  std::function<std::expected<std::shared_ptr<SttHttpClient>, std::string>(long)> make_client = make_stt_http_client;
};

// "groq" or "mavrel-cloud" (compared lower-cased); the cloud needs a non-empty endpoint.
core::Result<std::unique_ptr<TranscriptionProvider>> create_transcription_provider(
    const ProviderContext& ctx, const std::string& provider, const std::string& api_key, const std::string& model,
    const std::optional<std::string>& endpoint);

// Shared steps of both providers: file checks and read, the upload name.
namespace detail {
core::Result<std::string> read_audio_file(const std::string& path);
std::string upload_name(const std::string& path);
}  // namespace detail

}  // namespace mv::transcription
