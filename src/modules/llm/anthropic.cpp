/*
 * Sends prompts and documents to Anthropic's Messages API and pages through its model listing.
 * Both provider calls build a JSON body, pass it to a shared POST helper and then check the
 * outcome in a fixed order: transport failure, HTTP status, body error, JSON shape and finally
 * missing text. The text blocks of a good reply are joined into one string. The listing sends its
 * own GET requests and follows a cursor from page to page.
 */
#include "modules/llm/anthropic.h"

#include <nlohmann/json.hpp>

#include "core/try.h"
#include "modules/llm/json_read.h"
#include "modules/llm/text.h"
#include "modules/llm/wire.h"

namespace mv::llm {

namespace {

using nlohmann::json;
using platform::HttpClient;
using platform::HttpRequest;

constexpr const char* kVersion = "2023-06-01";
constexpr const char* kLongContextBeta = "context-1m-2025-08-07";

// Chooses the block a file is sent in: "image/png" gives an image block, while a type without the
// "image/" prefix, such as "application/pdf", gives a document block.
std::string block_type(std::string_view media_type) { return media_type.starts_with("image/") ? "image" : "document"; }

// A reply's "content" block: a required "type".
struct AnthropicContent {
  std::string type;
  // Optional, so that a block of another kind still parses; the callers then skip it instead of
  // failing the whole reply.
  std::optional<std::string> text;
  std::optional<std::string> thinking;
  static const core::Record<AnthropicContent>& record_spec() {
    static const auto spec = core::Record<AnthropicContent>("AnthropicContent")
                                 .required("type", &AnthropicContent::type)
                                 .field("text", &AnthropicContent::text)
                                 .field("thinking", &AnthropicContent::thinking)
                                 .json_object_only();
    return spec;
  }
};
struct AnthropicResponse {
  std::vector<AnthropicContent> content;
  static const core::Record<AnthropicResponse>& record_spec() {
    static const auto spec = core::Record<AnthropicResponse>("AnthropicResponse")
                                 .required("content", &AnthropicResponse::content)
                                 .json_object_only();
    return spec;
  }
};

// Reduces a reply to its blocks. A missing "content" is an error here, but an empty array passes
// and is caught by the callers' check for empty text.
std::expected<std::vector<AnthropicContent>, std::string> read_anthropic_response(std::string_view body) {
  auto r = json_read::reply<AnthropicResponse>(body);
  if (!r) return std::unexpected(std::move(r.error()));
  return std::move(r->content);
}

// One page of the model listing.
struct AnthropicModelsResponse {
  std::vector<AnthropicModelInfo> data;
  bool has_more = false;
  // May be absent; the listing loop then stops, even if has_more is true.
  std::optional<std::string> last_id;
  static const core::Record<AnthropicModelsResponse>& record_spec() {
    static const auto spec = core::Record<AnthropicModelsResponse>("AnthropicModelsResponse")
                                 .required("data", &AnthropicModelsResponse::data)
                                 .required("has_more", &AnthropicModelsResponse::has_more)
                                 .field("last_id", &AnthropicModelsResponse::last_id)
                                 .json_object_only();
    return spec;
  }
};

// A status such as 400 comes back as a normal reply, not as a failure, so callers must test ok()
// themselves. Whether the model allows the long-context header is also settled by the caller.
core::Result<platform::HttpResponse> post(const std::string& base, const std::string& api_key, const json& body,
                                          bool long_context) {
  auto client = HttpClient::create(model_client_options("anthropic"));
  if (!client) return core::fail(client.error());
  HttpRequest req{.method = "POST", .url = base + "/v1/messages"};
  req.headers = {{"x-api-key", api_key}, {"anthropic-version", kVersion}, {"content-type", "application/json"}};
  if (long_context) req.headers.push_back({"anthropic-beta", kLongContextBeta});
  req.body = to_wire(body);
  return (*client)->send(req);
}

}  // namespace

bool model_accepts_temperature(std::string_view model) {
  // Matching by prefix covers names with a suffix too: "claude-opus-4-7-x" gives false, while
  // "claude-opus-4-6" matches none and gives true.
  for (std::string_view p : {"claude-opus-4-7", "claude-opus-4-8", "claude-opus-5", "claude-fable-5"}) {
    if (model.starts_with(p)) return false;
  }
  return true;
}

bool model_allows_long_context(std::string_view model) {
  // Not the same list as for temperature: "claude-opus-4-8" refuses a temperature but allows long
  // context, so a new model has to be considered for each list separately.
  return !model.starts_with("claude-fable-5") && !model.starts_with("claude-opus-5");
}

AnthropicProvider::AnthropicProvider(AnthropicConfig config, std::string base)
    : config_(std::move(config)), base_(std::move(base)) {}

core::Result<std::string> AnthropicProvider::complete(const std::string& system_prompt,
                                                      const std::string& user_prompt) const {
  json body = json::object();
  body["model"] = config_.model;
  body["max_tokens"] = config_.max_tokens;
  body["system"] = system_prompt;
  body["messages"] = json::array({json{{"role", "user"}, {"content", user_prompt}}});
  // Only the exact text "adaptive" turns thinking on. With any other value the request carries
  // neither "thinking" nor the configured effort.
  const bool thinking = config_.thinking && *config_.thinking == "adaptive";
  const bool temperature = model_accepts_temperature(config_.model);
  if (thinking) {
    // With thinking on, the configured temperature is ignored in favour of 1, and models that take
    // no temperature get no such member at all.
    if (temperature) body["temperature"] = 1;
    body["thinking"] = json{{"type", "adaptive"}};
    if (config_.effort) body["output_config"] = json{{"effort", *config_.effort}};
  } else if (temperature) {
    // Widening keeps the float's exact value, so 0.7f enters the body as 0.699999988079071.
    body["temperature"] = static_cast<double>(config_.temperature);
  }
  // Needs both the setting and the model's permission: with extended_context on, "claude-opus-5"
  // still goes out without the beta header.
  const bool long_context = config_.extended_context && model_allows_long_context(config_.model);

  auto reply = post(base_, config_.api_key, body, long_context);
  if (!reply) return core::fail(reply.error());
  if (!reply->ok()) {
    // A service can echo the key in its error text, so the body is masked before it becomes part
    // of the message.
    return core::fail(
        core::api_error_from_body("Anthropic", reply->status, mask_secret(body_text(*reply), config_.api_key)));
  }
  // Tested before the parse, so that a problem with the body is reported as such and not as broken
  // JSON.
  if (reply->body_error) return core::fail(core::MavrelError::parse("Anthropic response: " + *reply->body_error));
  auto blocks = read_anthropic_response(reply->body);
  if (!blocks)
    return core::fail(core::MavrelError::parse("Anthropic response: " + mask_secret(blocks.error(), config_.api_key)));

  std::string out;
  // Keeps the order in which the blocks arrived. Thinking is wrapped in tags and followed by a
  // blank line, which lets it be told apart from the answer; other kinds of block add nothing.
  for (const auto& b : *blocks) {
    if (b.type == "text" && b.text) {
      out += *b.text;
    } else if (b.type == "thinking" && b.thinking) {
      out += "<thinking>\n" + *b.thinking + "\n</thinking>\n\n";
    }
  }
  // Tests for no characters at all, so a reply of spaces passes here, whereas ocr refuses a blank
  // one.
  if (out.empty()) return core::fail(core::MavrelError::parse("Empty response from Anthropic"));
  return out;
}

core::Result<std::string> AnthropicProvider::ocr(const std::string& instruction, const std::string& base64_data,
                                                 const std::string& media_type) const {
  json source{{"type", "base64"}, {"media_type", media_type}, {"data", base64_data}};
  // The file comes before the instruction that refers to it. The request has no system prompt, and
  // the temperature, thinking and effort settings play no part in it.
  json content = json::array(
      {json{{"type", block_type(media_type)}, {"source", source}}, json{{"type", "text"}, {"text", instruction}}});
  json body{{"model", config_.model},
            {"max_tokens", config_.max_tokens},
            {"messages", json::array({json{{"role", "user"}, {"content", content}}})}};

  // The false keeps the long-context header off, whatever extended_context says.
  auto reply = post(base_, config_.api_key, body, false);
  if (!reply) return core::fail(reply.error());
  if (!reply->ok()) {
    return core::fail(
        core::api_error_from_body("Anthropic OCR", reply->status, mask_secret(body_text(*reply), config_.api_key)));
  }
  if (reply->body_error) return core::fail(core::MavrelError::parse("Anthropic OCR response: " + *reply->body_error));
  auto blocks = read_anthropic_response(reply->body);
  if (!blocks) {
    return core::fail(
        core::MavrelError::parse("Anthropic OCR response: " + mask_secret(blocks.error(), config_.api_key)));
  }
  std::string out;
  for (const auto& b : *blocks) {
    // Thinking blocks are left out, so the result holds only the text read from the document.
    if (b.type == "text" && b.text) out += *b.text;
  }
  if (is_blank(out)) return core::fail(core::MavrelError::parse("Empty OCR response from Anthropic"));
  return out;
}

// With all three members required, one model that lacks a "display_name" fails its page and with
// it the whole listing.
const core::Record<AnthropicModelInfo>& AnthropicModelInfo::record_spec() {
  static const auto spec = core::Record<AnthropicModelInfo>("AnthropicModelInfo")
                               .required("id", &AnthropicModelInfo::id)
                               .required("display_name", &AnthropicModelInfo::display_name)
                               .required("created_at", &AnthropicModelInfo::created_at)
                               .json_object_only();
  return spec;
}

core::Result<nlohmann::ordered_json> list_anthropic_models(const std::string& api_key, const std::string& base) {
  auto infos = MV_TRY(list_anthropic_model_infos(api_key, base));
  // Starts as an array, so a listing without models gives [] and not null.
  nlohmann::ordered_json models = nlohmann::ordered_json::array();
  for (const auto& info : infos) models.push_back(core::to_json_value(info));
  return models;
}

core::Result<std::vector<AnthropicModelInfo>> list_anthropic_model_infos(const std::string& api_key,
                                                                         const std::string& base) {
  // Made once before the loop and used for all the pages.
  auto client = HttpClient::create(model_client_options("anthropic models"));
  if (!client) return core::fail(client.error());
  std::vector<AnthropicModelInfo> models;
  std::optional<std::string> cursor;
  for (;;) {
    std::string url = base + "/v1/models?limit=100";
    // The first request has no cursor. If its page ends with last_id "m9" and has_more true, the
    // second asks with "&after_id=m9".
    if (cursor) url += "&after_id=" + *cursor;
    HttpRequest req = HttpRequest::get(url);
    req.headers = {{"x-api-key", api_key}, {"anthropic-version", kVersion}};
    auto reply = (*client)->send(req);
    // A failure on a later page drops the models already gathered: the caller gets the full
    // listing or an error, not a part.
    if (!reply) return core::fail(reply.error());
    if (!reply->ok()) {
      return core::fail(
          core::api_error_from_body("Anthropic Models", reply->status, mask_secret(body_text(*reply), api_key)));
    }
    auto fail_parse = [&](const std::string& why) {
      return core::fail(core::MavrelError::parse("Anthropic models response: " + mask_secret(why, api_key)));
    };
    if (reply->body_error) return fail_parse(*reply->body_error);
    auto page = json_read::reply<AnthropicModelsResponse>(reply->body);
    if (!page) return fail_parse(page.error());
    // Runs before the stop test below, since the last page carries models too.
    for (auto& info : page->data) models.push_back(std::move(info));
    // A page that promises more but gives no new cursor ends the listing: asking again
    // would repeat a page for ever.
    if (!page->has_more || !page->last_id || (cursor && *cursor == *page->last_id)) break;
    cursor = std::move(page->last_id);
  }
  return models;
}

}  // namespace mv::llm
