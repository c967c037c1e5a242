/*
 * Sends generations and document readings to the Mavrel Cloud proxy in the chat-completions form
 * and turns the first choice into the result. The two provider calls differ only in the body they
 * build, the labels for their errors and whether reasoning is kept. Both end in one send function,
 * which takes the client from the application's managed state and does all checking of the reply.
 * Generations can name a stored prompt with its variables in place of the full prompt texts.
 */
#include "modules/llm/mavrel_cloud.h"

#include "core/redaction.h"
#include "lib/app.h"
#include "modules/llm/anthropic.h"
#include "modules/llm/json_read.h"
#include "modules/llm/text.h"
#include "modules/llm/wire.h"

namespace mv::llm {

namespace {

using nlohmann::json;

// A type of its own, since the managed state is asked for its contents by type.
struct CloudLlmClient {
  platform::LazyHttpClient client;
};

struct Answer {
  std::string content;
  std::optional<std::string> reasoning;
};

// "choices" of {"message": {"content"?, "reasoning_content"?}}.
struct ResponseMessage {
  // Neither text is required: a message with only reasoning, or with nothing, still parses and is
  // judged later in send.
  std::optional<std::string> content;
  std::optional<std::string> reasoning_content;
  static const core::Record<ResponseMessage>& record_spec() {
    static const auto spec = core::Record<ResponseMessage>("ResponseMessage")
                                 .field("content", &ResponseMessage::content)
                                 .field("reasoning_content", &ResponseMessage::reasoning_content)
                                 .json_object_only();
    return spec;
  }
};
struct Choice {
  ResponseMessage message;
  static const core::Record<Choice>& record_spec() {
    static const auto spec = core::Record<Choice>("Choice").required("message", &Choice::message).json_object_only();
    return spec;
  }
};
struct OpenAIResponse {
  std::vector<Choice> choices;
  static const core::Record<OpenAIResponse>& record_spec() {
    static const auto spec =
        core::Record<OpenAIResponse>("OpenAIResponse").required("choices", &OpenAIResponse::choices).json_object_only();
    return spec;
  }
};

// The first choice's answer; none when there is no choice.
std::expected<std::optional<Answer>, std::string> read_cloud_response(std::string_view body) {
  auto r = json_read::reply<OpenAIResponse>(body);
  if (!r) return std::unexpected(std::move(r.error()));
  // No choice is not a parse error. The empty optional lets send report the short "empty" label
  // without a body excerpt.
  if (r->choices.empty()) return std::optional<Answer>{};
  ResponseMessage& m = r->choices.front().message;
  return std::optional<Answer>(Answer{m.content.value_or(""), std::move(m.reasoning_content)});
}

// The texts that tell a failed generation from a failed document reading, as both run through the
// same send.
struct Labels {
  const char* provider;
  const char* parse_prefix;
  const char* empty;
};
constexpr Labels kComplete{"MavrelCloud", "Mavrel Cloud response parse error: ", "Empty response from Mavrel Cloud"};
constexpr Labels kOcr{"MavrelCloud OCR",
                      "Mavrel Cloud OCR response parse error: ", "Empty OCR response from Mavrel Cloud"};

}  // namespace

// Slashes at the end are trimmed first, so an endpoint ending in "/v1/" or "/v1" gives the same
// "/v1/chat/completions".
std::string cloud_chat_completions_url(std::string_view endpoint) {
  return std::string(trim_trailing_slashes(endpoint)) + "/chat/completions";
}

core::Result<std::shared_ptr<platform::HttpClient>> cloud_llm_client(lib::ManagedState& state) {
  // The limit of 720 seconds gives a long generation twelve minutes in total.
  platform::HttpClientOptions options{.name = "cloud model proxy", .total_timeout = std::chrono::seconds(720)};
  auto c = state.get<CloudLlmClient>().client.get(options);
  if (!c) return core::fail(core::MavrelError::network("Failed to create HTTP client: " + c.error().text()));
  return c;
}

// Keeps only a pointer to the state, which must therefore outlive the provider.
MavrelCloudProvider::MavrelCloudProvider(MavrelCloudConfig config, lib::ManagedState& state)
    : config_(std::move(config)), state_(&state) {
  // A JSON null counts as no variables. Left in place, it would make complete choose the
  // stored-prompt form and send null as "prompt_variables".
  if (config_.prompt_variables && config_.prompt_variables->is_null()) config_.prompt_variables.reset();
}

namespace {

core::Result<std::string> send(lib::ManagedState& state, const MavrelCloudConfig& config, const json& body,
                               const Labels& labels, bool with_reasoning) {
  auto client = cloud_llm_client(state);
  if (!client) return core::fail(client.error());
  platform::HttpRequest req{.method = "POST", .url = config.url};
  req.headers = {{"Authorization", "Bearer " + config.api_key}, {"Content-Type", "application/json"}};
  req.body = to_wire(body);
  auto reply = (*client)->send(req);
  if (!reply) return core::fail(reply.error());
  const std::string& text = body_text(*reply);
  if (!reply->ok()) {
    // Secrets in general are redacted first, then this request's own key, because the service's
    // text ends up in the error.
    return core::fail(core::api_error_from_body(labels.provider, reply->status,
                                                mask_secret(core::redact_secrets(text), config.api_key)));
  }
  auto answer = read_cloud_response(text);
  if (!answer) {
    // Masking works on the full text before the excerpt is taken, since a key cut in two would no
    // longer match.
    return core::fail(core::MavrelError::parse(labels.parse_prefix + answer.error() +
                                               ". Body: " + body_excerpt(mask_secret(text, config.api_key))));
  }
  if (!*answer) return core::fail(core::MavrelError::parse(labels.empty));
  std::string result;
  // An empty reasoning text adds no wrapper, so the answer then stands alone.
  if (with_reasoning && (*answer)->reasoning && !(*answer)->reasoning->empty()) {
    result = "<thinking>\n" + *(*answer)->reasoning + "\n</thinking>\n\n" + (*answer)->content;
  } else {
    result = std::move((*answer)->content);
  }
  // Comes after the joining, so reasoning without content counts as an answer in a generation. In
  // ocr, where reasoning is left out, the same reply is an error.
  if (is_blank(result)) return core::fail(core::MavrelError::parse(labels.empty));
  return result;
}

}  // namespace

core::Result<std::string> MavrelCloudProvider::complete(const std::string& system_prompt,
                                                        const std::string& user_prompt) const {
  json body = json::object();
  body["max_tokens"] = config_.max_tokens;
  // Takes both an id and variables; an id alone falls through to the full prompts. In this form
  // the two prompt arguments, the temperature and the thinking settings are not sent.
  if (config_.prompt_id && config_.prompt_variables) {
    body["prompt_variables"] = *config_.prompt_variables;
    // With prompt_model "m" and id "p", the body has model "m" and prompt_id "p". Without a prompt
    // model, "p" itself goes into "model" and a lone "." fills the message list.
    if (config_.prompt_model) {
      body["model"] = *config_.prompt_model;
      body["prompt_id"] = *config_.prompt_id;
    } else {
      body["model"] = *config_.prompt_id;
      body["messages"] = json::array({json{{"content", "."}, {"role", "user"}}});
    }
  } else {
    body["model"] = config_.model;
    body["messages"] = json::array(
        {json{{"content", system_prompt}, {"role", "system"}}, json{{"content", user_prompt}, {"role", "user"}}});
    // The same rules as for direct Anthropic requests: thinking fixes the temperature at 1, and
    // models that refuse one get none.
    const bool thinking = config_.thinking && *config_.thinking == "adaptive";
    const bool temperature = model_accepts_temperature(config_.model);
    if (thinking) {
      if (temperature) body["temperature"] = 1;
      body["thinking"] = json{{"type", "adaptive"}};
      if (config_.effort) body["output_config"] = json{{"effort", *config_.effort}};
    } else if (temperature) {
      body["temperature"] = static_cast<double>(config_.temperature);
    }
  }
  return send(*state_, config_, body, kComplete, true);
}

core::Result<std::string> MavrelCloudProvider::ocr(const std::string& instruction, const std::string& base64_data,
                                                   const std::string& media_type) const {
  std::string data_url = "data:" + media_type + ";base64," + base64_data;
  // The media type picks the part: "image/png" travels as an image URL, "application/pdf" as file
  // data. Both hold the same data URL, with the content inline.
  json part = media_type.starts_with("image/") ? json{{"image_url", {{"url", data_url}}}, {"type", "image_url"}}
                                               : json{{"file", {{"file_data", data_url}}}, {"type", "file"}};
  json message{{"content", json::array({part, json{{"text", instruction}, {"type", "text"}}})}, {"role", "user"}};
  json body{{"max_tokens", config_.max_tokens}, {"messages", json::array({message})}, {"model", config_.model}};
  // The false leaves the model's reasoning out, so it cannot mix with the text read from the
  // document.
  return send(*state_, config_, body, kOcr, false);
}

}  // namespace mv::llm
