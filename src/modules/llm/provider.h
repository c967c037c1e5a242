#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/record.h"

#include "core/error.h"

namespace mv::lib {
class ManagedState;
}

namespace mv::llm {

// One language-model service. Calls block the calling worker thread until the answer is in;
// a provider is only read during calls, so it may be used from any thread.
class LlmProvider {
 public:
  virtual ~LlmProvider() = default;

  // The answer to a system prompt and a user prompt.
  virtual core::Result<std::string> complete(const std::string& system_prompt,
                                             const std::string& user_prompt) const = 0;

  // Text recognition of a document given as standard base64 with its media type
  // ("application/pdf", "image/png", ...). Providers that cannot read documents keep this
  // default, which sends nothing and fails with ConfigError.
  virtual core::Result<std::string> ocr(const std::string& instruction, const std::string& base64_data,
                                        const std::string& media_type) const;
};

// The ConfigError text of providers without document support.
inline constexpr const char* kOcrNeedsClaude =
    "Document OCR needs a Claude model. Switch the active profile to Anthropic or Mavrel Cloud.";

// One completion request. Also kept in background-job files (see `to_stored_json`).
struct LlmJobPayload {
  std::string provider;  // "anthropic", "groq", "ollama" or "mavrel-cloud", any letter case
  std::string model;
  std::string api_key;  // for "ollama": the server's base URL
  std::uint32_t max_tokens = 0;
  double temperature = 0;
  std::string system_prompt;
  std::string user_prompt;
  std::optional<std::string> thinking;  // only "adaptive" turns thinking on
  std::optional<std::string> effort;
  std::optional<bool> extended_context;
  std::optional<std::string> endpoint;  // cloud model proxy base ("mavrel-cloud")
  std::optional<std::string> prompt_id;
  std::optional<nlohmann::json> prompt_variables;  // never holds a JSON null
  std::optional<std::string> prompt_model;

  bool operator==(const LlmJobPayload&) const = default;
  static const core::Record<LlmJobPayload>& record_spec();
};

// The 14 keys in declaration order, absent values as null.
nlohmann::ordered_json payload_to_json(const LlmJobPayload& p);
// The same with `api_key` blanked, unless the provider is "ollama" (any letter case), whose
// key is the server's address: the form written to storage.
nlohmann::ordered_json payload_to_stored_json(const LlmJobPayload& p);
// Reads the stored form: the seven required keys, the optional ones absent or null; unknown
// keys ignored. The error is the reader's message.
std::expected<LlmJobPayload, std::string> payload_from_json(const nlohmann::json& v);

// Picks the provider by its lower-cased id and runs one completion. `state` holds the shared
// clients and the service addresses.
core::Result<std::string> run_llm_completion(lib::ManagedState& state, const LlmJobPayload& payload);

}  // namespace mv::llm
