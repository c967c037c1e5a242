/*
 * Uploads a whole audio file as one multipart form and parses the JSON reply into a transcript.
 * The key check and the file read come first, so a missing key or an unreadable file ends the call
 * before a client is built. A request without a reply and a reply outside 2xx take separate error
 * paths.
 */
#include "modules/transcription/groq.h"

#include "modules/llm/text.h"
#include "modules/transcription/text.h"

namespace mv::transcription {

// A key of whitespace alone counts as missing, yet `transcribe` sends the key untrimmed.
bool GroqTranscriber::is_configured() const { return !trim_unicode(api_key_).empty(); }

core::Result<TranscriptionResult> GroqTranscriber::transcribe(const std::string& path) const {
  if (!is_configured()) return core::fail(core::MavrelError::missing_api_key("Groq"));
  auto bytes = detail::read_audio_file(path);
  if (!bytes) return core::fail(bytes.error());
  std::vector<FormField> form{
      {"file", std::move(*bytes), detail::upload_name(path), "application/octet-stream"},
      {"model", model_, std::nullopt, std::nullopt},
      {"response_format", "verbose_json", std::nullopt, std::nullopt},
  };
  auto client = ctx_.make_client(120);
  if (!client) return core::fail(core::MavrelError::internal("Failed to create HTTP client: " + client.error()));
  auto reply = (*client)->post_multipart(ctx_.groq_base + "/openai/v1/audio/transcriptions", api_key_, form);
  if (!reply) return core::fail(stt_request_error(reply.error(), core::ErrorKind::InternalError));
  if (reply->status >= 200 && reply->status <= 299) return parse_verbose_json_transcript(reply->body);
  // The error text never repeats the key that was sent, whatever the reply holds.
  return core::fail(core::api_error_from_body("Groq", reply->status, llm::mask_secret(reply->body, api_key_)));
}

}  // namespace mv::transcription
