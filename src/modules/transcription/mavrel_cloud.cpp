/*
 * Uploads an audio file to a configurable endpoint and parses the JSON reply into a transcript.
 * The HTTP client sits in a cell of the provider context, so later calls reuse it; the cell's
 * mutex guards only the pointer, not the request. For a reply outside 2xx, the most specific
 * message found in the body is masked and returned as the error.
 */
#include "modules/transcription/mavrel_cloud.h"

#include "core/json_node.h"

#include <nlohmann/json.hpp>

#include "core/redaction.h"
#include "modules/llm/text.h"
#include "modules/transcription/text.h"

namespace mv::transcription {

bool MavrelCloudTranscriber::is_configured() const {
  return !trim_unicode(api_key_).empty() && !trim_unicode(endpoint_).empty();
}

std::string cloud_transcription_url(std::string_view endpoint) {
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.remove_suffix(1);
  // Works only once the slashes are gone: "host/v1/" becomes "host/v1", then "host", so the path
  // added below doesn't repeat "/v1".
  if (endpoint.ends_with("/v1")) endpoint.remove_suffix(3);
  return std::string(endpoint) + "/v1/audio/transcriptions";
}

core::Result<TranscriptionResult> MavrelCloudTranscriber::transcribe(const std::string& path) const {
  if (!is_configured()) return core::fail(core::MavrelError::missing_api_key("Mavrel Cloud"));
  auto bytes = detail::read_audio_file(path);
  if (!bytes) return core::fail(bytes.error());
  std::vector<FormField> form{
      {"file", std::move(*bytes), detail::upload_name(path), "application/octet-stream"},
      {"model", model_, std::nullopt, std::nullopt},
      {"language", "nl", std::nullopt, std::nullopt},
      {"response_format", "verbose_json", std::nullopt, std::nullopt},
  };
  // This own reference keeps the client alive after the lock is released.
  std::shared_ptr<SttHttpClient> client;
  {
    std::unique_lock lock(ctx_.cloud_cell->mu);
    client = ctx_.cloud_cell->client;
  }
  if (!client) {
    auto built = ctx_.make_client(300);
    if (!built) return core::fail(core::MavrelError::network("Failed to create HTTP client: " + built.error()));
    std::unique_lock lock(ctx_.cloud_cell->mu);
    // Building runs unlocked, so two first calls may each make a client. The first one stored
    // stays; the other serves just its own call.
    if (!ctx_.cloud_cell->client) ctx_.cloud_cell->client = *built;
    client = *built;
  }
  std::string url = cloud_transcription_url(endpoint_);
  auto reply = client->post_multipart(url, api_key_, form);
  if (!reply) return core::fail(stt_request_error(reply.error(), core::ErrorKind::NetworkError));
  if (reply->status >= 200 && reply->status <= 299) return parse_verbose_json_transcript(reply->body);
  // The raw body stands unless it is an object with a string `error.message` or, failing that, a
  // string `detail`.
  std::string message = reply->body;
  auto parsed = core::parse_json_text(core::without_bom(reply->body));
  if (parsed && parsed->is_object()) {
    nlohmann::json& doc = *parsed;
    auto err = doc.find("error");
    auto detail = doc.find("detail");
    if (err != doc.end() && err->is_object() && err->contains("message") && (*err)["message"].is_string()) {
      message = (*err)["message"].get<std::string>();
    } else if (detail != doc.end() && detail->is_string()) {
      message = detail->get<std::string>();
    }
  }
  // The URL is appended before masking, so both passes cover it too.
  std::string text = llm::mask_secret(core::redact_secrets(message + " (POST " + url + ")"), api_key_);
  return core::fail(core::api_error_from_body("Mavrel Cloud", reply->status, text));
}

}  // namespace mv::transcription
