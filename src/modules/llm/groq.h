/*
 * Declares the provider for Groq's chat service: the caller fills a config with key, model and
 * limits, and the provider keeps its own copy for each later request, with a replaceable base
 * address.
 */
#pragma once

#include <cstdint>
#include <string>

#include "modules/llm/provider.h"

namespace mv::llm {

inline constexpr const char* kGroqBase = "https://api.groq.com";

struct GroqConfig {
  std::string api_key;
  std::string model;
  std::uint32_t max_tokens = 0;
  float temperature = 0;
};

// Groq's OpenAI-compatible chat completions; cannot read documents.
class GroqProvider : public LlmProvider {
 public:
  explicit GroqProvider(GroqConfig config, std::string base = kGroqBase);
  core::Result<std::string> complete(const std::string& system_prompt, const std::string& user_prompt) const override;

 private:
  GroqConfig config_;
  std::string base_;
};

}  // namespace mv::llm
