#include "modules/llm/provider.h"

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "lib/app.h"
#include "modules/llm/anthropic.h"
#include "modules/llm/groq.h"
#include "modules/llm/mavrel_cloud.h"
#include "modules/llm/ollama.h"
#include "modules/llm/service_addresses.h"
#include "modules/llm/text.h"

namespace mv::llm {

core::Result<std::string> LlmProvider::ocr(const std::string&, const std::string&, const std::string&) const {
  return core::fail(core::MavrelError::config(kOcrNeedsClaude));
}

namespace {

template <class T>
nlohmann::ordered_json opt(const std::optional<T>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json payload_to_json(const LlmJobPayload& p) {
  nlohmann::ordered_json j;
  j["provider"] = p.provider;
  j["model"] = p.model;
  j["api_key"] = p.api_key;
  j["max_tokens"] = p.max_tokens;
  j["temperature"] = p.temperature;
  j["system_prompt"] = p.system_prompt;
  j["user_prompt"] = p.user_prompt;
  j["thinking"] = opt(p.thinking);
  j["effort"] = opt(p.effort);
  j["extended_context"] = opt(p.extended_context);
  j["endpoint"] = opt(p.endpoint);
  j["prompt_id"] = opt(p.prompt_id);
  // A generic value keeps its keys sorted inside the record.
  j["prompt_variables"] = p.prompt_variables ? nlohmann::ordered_json(*p.prompt_variables) : nlohmann::ordered_json(nullptr);
  j["prompt_model"] = opt(p.prompt_model);
  return j;
}

nlohmann::ordered_json payload_to_stored_json(const LlmJobPayload& p) {
  nlohmann::ordered_json j = payload_to_json(p);
  if (unicode_lower(p.provider) != "ollama") j["api_key"] = "";
  return j;
}

std::expected<LlmJobPayload, std::string> payload_from_json(const nlohmann::json& v) {
  if (!v.is_object()) return std::unexpected(core::json_invalid_type(v, "struct LlmJobPayload"));
  LlmJobPayload p;
  auto required = [&](const char* key) -> std::expected<const nlohmann::json*, std::string> {
    auto it = v.find(key);
    if (it == v.end()) return std::unexpected("missing field `" + std::string(key) + "`");
    return &*it;
  };
  auto text = [&](const char* key, std::string& out) -> std::expected<void, std::string> {
    auto m = required(key);
    if (!m) return std::unexpected(m.error());
    auto s = core::json_to_string(**m);
    if (!s) return std::unexpected(s.error());
    out = std::move(*s);
    return {};
  };
  auto optional_text = [&](const char* key, std::optional<std::string>& out) -> std::expected<void, std::string> {
    auto it = v.find(key);
    if (it == v.end() || it->is_null()) return {};
    auto s = core::json_to_string(*it);
    if (!s) return std::unexpected(s.error());
    out = std::move(*s);
    return {};
  };
  for (auto [key, field] : {std::pair{"provider", &p.provider}, std::pair{"model", &p.model},
                            std::pair{"api_key", &p.api_key}, std::pair{"system_prompt", &p.system_prompt},
                            std::pair{"user_prompt", &p.user_prompt}}) {
    if (auto r = text(key, *field); !r) return std::unexpected(r.error());
  }
  {
    auto m = required("max_tokens");
    if (!m) return std::unexpected(m.error());
    auto n = core::json_to_u32(**m);
    if (!n) return std::unexpected(n.error());
    p.max_tokens = *n;
  }
  {
    auto m = required("temperature");
    if (!m) return std::unexpected(m.error());
    auto t = core::json_to_f64(**m);
    if (!t) return std::unexpected(t.error());
    p.temperature = *t;
  }
  for (auto [key, field] : {std::pair{"thinking", &p.thinking}, std::pair{"effort", &p.effort},
                            std::pair{"endpoint", &p.endpoint}, std::pair{"prompt_id", &p.prompt_id},
                            std::pair{"prompt_model", &p.prompt_model}}) {
    if (auto r = optional_text(key, *field); !r) return std::unexpected(r.error());
  }
  if (auto it = v.find("extended_context"); it != v.end() && !it->is_null()) {
    auto b = core::json_to_bool(*it);
    if (!b) return std::unexpected(b.error());
    p.extended_context = *b;
  }
  if (auto it = v.find("prompt_variables"); it != v.end() && !it->is_null()) p.prompt_variables = *it;
  return p;
}

core::Result<std::string> run_llm_completion(lib::ManagedState& state, const LlmJobPayload& payload) {
  const std::string id = unicode_lower(payload.provider);
  const auto temperature = static_cast<float>(payload.temperature);
  const bool extended = payload.extended_context.value_or(false);
  const ServiceAddresses& bases = state.get<ServiceAddresses>();
  if (id == "groq") {
    GroqProvider p({payload.api_key, payload.model, payload.max_tokens, temperature}, bases.groq);
    return p.complete(payload.system_prompt, payload.user_prompt);
  }
  if (id == "ollama") {
    OllamaProvider p({payload.api_key, payload.model, payload.max_tokens, temperature});
    return p.complete(payload.system_prompt, payload.user_prompt);
  }
  if (id == "anthropic") {
    AnthropicProvider p({payload.api_key, payload.model, payload.thinking, payload.effort, payload.max_tokens,
                         temperature, extended},
                        bases.anthropic);
    return p.complete(payload.system_prompt, payload.user_prompt);
  }
  if (id == "mavrel-cloud") {
    if (!payload.endpoint || payload.endpoint->empty()) return core::fail(core::MavrelError::config(kCloudNeedsEndpoint));
    MavrelCloudProvider p({.url = cloud_chat_completions_url(*payload.endpoint),
                           .api_key = payload.api_key,
                           .model = payload.model,
                           .thinking = payload.thinking,
                           .effort = payload.effort,
                           .prompt_id = payload.prompt_id,
                           .prompt_variables = payload.prompt_variables,
                           .prompt_model = payload.prompt_model,
                           .max_tokens = payload.max_tokens,
                           .temperature = temperature,
                           .extended_context = extended},
                          state);
    return p.complete(payload.system_prompt, payload.user_prompt);
  }
  return core::fail(core::MavrelError::unknown_provider(id));
}

}  // namespace mv::llm
