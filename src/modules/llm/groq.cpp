/*
 * Sends one system and one user message to Groq's chat completions and returns the text of the
 * first choice. The reply is read through nested records, from the choices down to each message's
 * content, and then flattened to a list of texts. Transport, status, body and shape are checked in
 * that order, each with its own error, before a text is handed out.
 */
#include "modules/llm/groq.h"

#include <nlohmann/json.hpp>

#include "modules/llm/json_read.h"
#include "modules/llm/text.h"
#include "modules/llm/wire.h"

namespace mv::llm {

namespace {

// "choices" of {"message": {"content": <string>}}, every member required.
struct GroqResponseMessage {
  // Required, so a null or missing content is a parse error and does not turn into an empty
  // answer.
  std::string content;
  static const core::Record<GroqResponseMessage>& record_spec() {
    static const auto spec = core::Record<GroqResponseMessage>("GroqResponseMessage")
                                 .required("content", &GroqResponseMessage::content)
                                 .json_object_only();
    return spec;
  }
};
struct GroqChoice {
  GroqResponseMessage message;
  static const core::Record<GroqChoice>& record_spec() {
    static const auto spec =
        core::Record<GroqChoice>("GroqChoice").required("message", &GroqChoice::message).json_object_only();
    return spec;
  }
};
struct GroqResponse {
  std::vector<GroqChoice> choices;
  static const core::Record<GroqResponse>& record_spec() {
    static const auto spec =
        core::Record<GroqResponse>("GroqResponse").required("choices", &GroqResponse::choices).json_object_only();
    return spec;
  }
};

// Reads all choices although complete uses just the first, so one malformed later choice fails the
// whole reply.
std::expected<std::vector<std::string>, std::string> read_groq_response(std::string_view body) {
  auto r = json_read::reply<GroqResponse>(body);
  if (!r) return std::unexpected(std::move(r.error()));
  std::vector<std::string> out;
  for (auto& c : r->choices) out.push_back(std::move(c.message.content));
  return out;
}

}  // namespace

GroqProvider::GroqProvider(GroqConfig config, std::string base) : config_(std::move(config)), base_(std::move(base)) {}

core::Result<std::string> GroqProvider::complete(const std::string& system_prompt,
                                                 const std::string& user_prompt) const {
  // The ordered type keeps members in the order they are set, with the model first; plain json
  // would sort them by name.
  nlohmann::ordered_json body;
  body["model"] = config_.model;
  body["messages"] =
      nlohmann::ordered_json::array({nlohmann::ordered_json{{"role", "system"}, {"content", system_prompt}},
                                     nlohmann::ordered_json{{"role", "user"}, {"content", user_prompt}}});
  body["max_tokens"] = config_.max_tokens;
  // A plain widening of 0.7f to double would give 0.699999988079071, hence the conversion through
  // shortest_f32.
  body["temperature"] = shortest_f32(config_.temperature);

  // Created for this one request and released when the call returns.
  auto client = platform::HttpClient::create(model_client_options("groq"));
  if (!client) return core::fail(client.error());
  platform::HttpRequest req{.method = "POST", .url = base_ + "/openai/v1/chat/completions"};
  req.headers = {{"Authorization", "Bearer " + config_.api_key}, {"Content-Type", "application/json"}};
  req.body = to_wire(body);
  auto reply = (*client)->send(req);
  if (!reply) return core::fail(reply.error());
  if (!reply->ok()) {
    return core::fail(
        core::api_error_from_body("Groq", reply->status, mask_secret(body_text(*reply), config_.api_key)));
  }
  if (reply->body_error) return core::fail(core::MavrelError::parse("Groq response: " + *reply->body_error));
  auto choices = read_groq_response(reply->body);
  if (!choices)
    return core::fail(core::MavrelError::parse("Groq response: " + mask_secret(choices.error(), config_.api_key)));
  // Guards front(), which must not be called on an empty vector. A first choice whose content is
  // "" passes and is returned as it is.
  if (choices->empty()) return core::fail(core::MavrelError::parse("Empty response from Groq"));
  return std::move(choices->front());
}

}  // namespace mv::llm
