#pragma once

#include <cstdint>
#include <string>

#include "modules/llm/provider.h"

namespace mv::llm {

struct OllamaConfig {
  std::string base_url;  // the server's address, e.g. "http://localhost:11434"
  std::string model;
  std::uint32_t max_tokens = 0;
  float temperature = 0;
};

// A local Ollama server's chat API, not streamed; cannot read documents.
class OllamaProvider : public LlmProvider {
 public:
  explicit OllamaProvider(OllamaConfig config);
  core::Result<std::string> complete(const std::string& system_prompt, const std::string& user_prompt) const override;

 private:
  OllamaConfig config_;
};

}  // namespace mv::llm
