#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/error.h"
#include "modules/llm/provider.h"

namespace mv::lib {
class ManagedState;
}

namespace mv::transcription {

// The one instruction sent with every document.
extern const char* const kOcrInstruction;

// "application/pdf", "image/png", "image/jpeg", "image/gif" or "image/webp" by the file's
// extension (letter case ignored); none for anything else.
std::optional<std::string> ocr_mime_type(const std::string& path);

// An Anthropic or cloud provider for one recognition (temperature 0, no thinking); any other
// provider id is a ConfigError.
core::Result<std::unique_ptr<llm::LlmProvider>> create_ocr_provider(lib::ManagedState& state,
                                                                    const std::string& provider,
                                                                    const std::string& api_key,
                                                                    const std::string& model, std::uint32_t max_tokens,
                                                                    const std::optional<std::string>& endpoint);

// Reads a PDF or image and gives the model's Markdown transcription of it, unchanged.
core::Result<std::string> ocr_document(lib::ManagedState& state, const std::string& provider, const std::string& model,
                                       const std::string& api_key, const std::optional<std::string>& endpoint,
                                       std::uint32_t max_tokens, const std::string& source_path);

}  // namespace mv::transcription
