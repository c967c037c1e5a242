#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "modules/llm/provider.h"
#include "platform/http_client.h"

namespace mv::lib {
class ManagedState;
}

namespace mv::llm {

struct MavrelCloudConfig {
  std::string url;  // the complete request URL (`cloud_chat_completions_url`)
  std::string api_key;
  std::string model;
  std::optional<std::string> thinking;
  std::optional<std::string> effort;
  std::optional<std::string> prompt_id;
  std::optional<nlohmann::json> prompt_variables;  // a JSON null counts as absent
  std::optional<std::string> prompt_model;
  std::uint32_t max_tokens = 0;
  float temperature = 0;
  bool extended_context = false;  // held, not used
};

// The cloud service's OpenAI-style model proxy: plain chat, hosted prompts and document
// recognition. All calls share one client (`cloud_llm_client`) kept in `state`.
class MavrelCloudProvider : public LlmProvider {
 public:
  MavrelCloudProvider(MavrelCloudConfig config, lib::ManagedState& state);
  core::Result<std::string> complete(const std::string& system_prompt, const std::string& user_prompt) const override;
  core::Result<std::string> ocr(const std::string& instruction, const std::string& base64_data,
                                const std::string& media_type) const override;

 private:
  MavrelCloudConfig config_;
  lib::ManagedState* state_;
};

// The endpoint with every trailing "/" removed, then "/chat/completions".
std::string cloud_chat_completions_url(std::string_view endpoint);

// The process-wide client of the model proxy (720-second limit per request), built on first
// use; a failed build is not kept.
core::Result<std::shared_ptr<platform::HttpClient>> cloud_llm_client(lib::ManagedState& state);

// The ConfigError text for a cloud request without an endpoint.
inline constexpr const char* kCloudNeedsEndpoint =
    "Mavrel Cloud requires an endpoint URL. Set it in Settings \xE2\x86\x92 API Keys.";

}  // namespace mv::llm
