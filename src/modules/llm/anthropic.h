#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "modules/llm/provider.h"

namespace mv::llm {

inline constexpr const char* kAnthropicBase = "https://api.anthropic.com";

struct AnthropicConfig {
  std::string api_key;
  std::string model;
  std::optional<std::string> thinking;
  std::optional<std::string> effort;
  std::uint32_t max_tokens = 0;
  float temperature = 0;
  bool extended_context = false;
};

// Anthropic's Messages API. Each call has a client of its own.
class AnthropicProvider : public LlmProvider {
 public:
  explicit AnthropicProvider(AnthropicConfig config, std::string base = kAnthropicBase);
  core::Result<std::string> complete(const std::string& system_prompt, const std::string& user_prompt) const override;
  core::Result<std::string> ocr(const std::string& instruction, const std::string& base64_data,
                                const std::string& media_type) const override;

 private:
  AnthropicConfig config_;
  std::string base_;
};

// Models that take no temperature: "claude-opus-4-7", "claude-opus-4-8", "claude-opus-5" and
// "claude-fable-5" (prefixes, case-sensitive). The cloud proxy follows the same list.
bool model_accepts_temperature(std::string_view model);
// The one-million-token context header is allowed unless the model starts with
// "claude-fable-5" or "claude-opus-5".
bool model_allows_long_context(std::string_view model);

// One model of the listing; each model is passed on with these three texts.
struct AnthropicModelInfo {
  std::string id;
  std::string display_name;
  std::string created_at;
  static const core::Record<AnthropicModelInfo>& record_spec();
};

// Every model the key may use, across all pages, in the order delivered.
core::Result<std::vector<AnthropicModelInfo>> list_anthropic_model_infos(const std::string& api_key,
                                                                         const std::string& base = kAnthropicBase);
// The same as an array of {"id", "display_name", "created_at"}.
core::Result<nlohmann::ordered_json> list_anthropic_models(const std::string& api_key,
                                                           const std::string& base = kAnthropicBase);

}  // namespace mv::llm
