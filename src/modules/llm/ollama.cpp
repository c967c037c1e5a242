/*
 * Sends one system and user prompt to an Ollama server and returns the text of its answer. A call
 * builds the JSON body, posts it through a client made for that call, then sorts the outcome in a
 * fixed order: transport failure, error status, unreadable body, unexpected JSON. Only a reply
 * that passes all four yields text. The two record types describe the part of the reply that is
 * read.
 */
#include "modules/llm/ollama.h"

#include <nlohmann/json.hpp>

#include "modules/llm/json_read.h"
#include "modules/llm/text.h"
#include "modules/llm/wire.h"

namespace mv::llm {

namespace {

// {"message": {"content": <string>}}, both required.
struct OllamaResponseMessage {
  std::string content;
  static const core::Record<OllamaResponseMessage>& record_spec() {
    // Built on first use and shared by later calls, so the returned reference stays valid.
    static const auto spec = core::Record<OllamaResponseMessage>("OllamaResponseMessage")
                                 .required("content", &OllamaResponseMessage::content)
                                 .json_object_only();
    return spec;
  }
};
struct OllamaResponse {
  OllamaResponseMessage message;
  static const core::Record<OllamaResponse>& record_spec() {
    static const auto spec =
        core::Record<OllamaResponse>("OllamaResponse").required("message", &OllamaResponse::message).json_object_only();
    return spec;
  }
};

// Parses the whole body and moves out the nested message text; the error is the reader's message,
// to which the caller adds its "Ollama response: " prefix.
std::expected<std::string, std::string> read_ollama_response(std::string_view body) {
  auto r = json_read::reply<OllamaResponse>(body);
  if (!r) return std::unexpected(std::move(r.error()));
  return std::move(r->message.content);
}

}  // namespace

OllamaProvider::OllamaProvider(OllamaConfig config) : config_(std::move(config)) {}

core::Result<std::string> OllamaProvider::complete(const std::string& system_prompt,
                                                   const std::string& user_prompt) const {
  // An ordered object keeps the keys in the order they are assigned here.
  nlohmann::ordered_json body;
  body["model"] = config_.model;
  body["messages"] =
      nlohmann::ordered_json::array({nlohmann::ordered_json{{"role", "system"}, {"content", system_prompt}},
                                     nlohmann::ordered_json{{"role", "user"}, {"content", user_prompt}}});
  // With streaming off the server answers with one JSON object, which the single parse below
  // relies on.
  body["stream"] = false;
  body["options"] =
      nlohmann::ordered_json{{"num_predict", config_.max_tokens}, {"temperature", shortest_f32(config_.temperature)}};

  auto client = platform::HttpClient::create(model_client_options("ollama"));
  if (!client) return core::fail(client.error());
  platform::HttpRequest req{.method = "POST",
                            .url = std::string(trim_trailing_slashes(config_.base_url)) + "/api/chat"};
  req.headers = {{"Content-Type", "application/json"}};
  req.body = to_wire(body);
  auto reply = (*client)->perform(req);
  if (!reply) {
    // Only a failed connection gets the hint to start the server; other transport failures keep
    // their own error.
    if (reply.error().kind == platform::HttpFailure::Connect) {
      return core::fail(core::MavrelError::network("Cannot connect to Ollama at " + config_.base_url +
                                                   ". Is the server running? Start it with: ollama serve"));
    }
    return core::fail(reply.error().to_error());
  }
  if (!reply->ok()) {
    const std::string& text = body_text(*reply);
    // Any error status whose text contains "not found" is treated like a 404 and reported as a
    // missing model, with 404 as its code.
    if (reply->status == 404 || text.find("not found") != std::string::npos) {
      return core::fail(core::MavrelError::api(
          "Ollama", 404, "Model '" + config_.model + "' not found. Pull it first with: ollama pull " + config_.model));
    }
    return core::fail(core::api_error_from_body("Ollama", reply->status, text));
  }
  // Checked before parsing, so a broken transfer is reported by its own cause and not as bad JSON.
  if (reply->body_error) return core::fail(core::MavrelError::parse("Ollama response: " + *reply->body_error));
  auto content = read_ollama_response(reply->body);
  if (!content) return core::fail(core::MavrelError::parse("Ollama response: " + content.error()));
  return std::move(*content);
}

}  // namespace mv::llm
