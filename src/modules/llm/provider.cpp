/*
 * Routes a completion request to the matching service and returns that service's result unchanged.
 * The lower-cased provider id selects a branch, which builds a short-lived provider on the stack
 * from the payload and makes one blocking call. Service addresses come from the shared state,
 * except for Ollama and the cloud proxy, whose addresses travel in the payload.
 */
#include "modules/llm/provider.h"

#include <nlohmann/json.hpp>

#include "lib/app.h"
#include "modules/llm/anthropic.h"
#include "modules/llm/groq.h"
#include "modules/llm/mavrel_cloud.h"
#include "modules/llm/ollama.h"
#include "modules/llm/service_addresses.h"
#include "modules/llm/text.h"

namespace mv::llm {

// The arguments are unnamed because none is used: a provider that does not override this fails
// before any request.
core::Result<std::string> LlmProvider::ocr(const std::string&, const std::string&, const std::string&) const {
  return core::fail(core::MavrelError::config(kOcrNeedsClaude));
}

core::Result<std::string> run_llm_completion(lib::ManagedState& state, const LlmJobPayload& payload) {
  // Lower-casing lets "Groq" and "GROQ" match the literals below; the unknown-provider error also
  // shows this form.
  const std::string id = unicode_lower(payload.provider);
  // The payload stores a double while the providers take a float, so the value is narrowed once
  // here.
  const auto temperature = static_cast<float>(payload.temperature);
  const bool extended = payload.extended_context.value_or(false);
  const ServiceAddresses& bases = state.get<ServiceAddresses>();
  if (id == "groq") {
    GroqProvider p({payload.api_key, payload.model, payload.max_tokens, temperature}, bases.groq);
    return p.complete(payload.system_prompt, payload.user_prompt);
  }
  if (id == "ollama") {
    // The first field of OllamaConfig is the base URL, and for this provider the payload carries
    // it in `api_key`. The initialiser is positional, so reordering the struct's fields would
    // silently change what is passed.
    OllamaProvider p({payload.api_key, payload.model, payload.max_tokens, temperature});
    return p.complete(payload.system_prompt, payload.user_prompt);
  }
  if (id == "anthropic") {
    AnthropicProvider p(
        {payload.api_key, payload.model, payload.thinking, payload.effort, payload.max_tokens, temperature, extended},
        bases.anthropic);
    return p.complete(payload.system_prompt, payload.user_prompt);
  }
  if (id == "mavrel-cloud") {
    // Tested before the URL is built, since an empty endpoint would otherwise become the bare path
    // "/chat/completions".
    if (!payload.endpoint || payload.endpoint->empty())
      return core::fail(core::MavrelError::config(kCloudNeedsEndpoint));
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
