// The job payload of a generation as a record: the form of the request the page sends and of
// the stored job file.

#include <nlohmann/json.hpp>

#include "modules/llm/provider.h"
#include "modules/llm/text.h"

namespace mv::llm {

// Serves both directions, so writing and reading follow one list. A payload lacking one of the
// seven required members is refused, while the others may be absent. A new member belongs under
// field: as a required one it would make job files stored without it unreadable.
const core::Record<LlmJobPayload>& LlmJobPayload::record_spec() {
  static const auto spec = core::Record<LlmJobPayload>("LlmJobPayload")
                               .required("provider", &LlmJobPayload::provider)
                               .required("model", &LlmJobPayload::model)
                               .required("api_key", &LlmJobPayload::api_key)
                               .required("max_tokens", &LlmJobPayload::max_tokens)
                               .required("temperature", &LlmJobPayload::temperature)
                               .required("system_prompt", &LlmJobPayload::system_prompt)
                               .required("user_prompt", &LlmJobPayload::user_prompt)
                               .field("thinking", &LlmJobPayload::thinking)
                               .field("effort", &LlmJobPayload::effort)
                               .field("extended_context", &LlmJobPayload::extended_context)
                               .field("endpoint", &LlmJobPayload::endpoint)
                               .field("prompt_id", &LlmJobPayload::prompt_id)
                               .field("prompt_variables", &LlmJobPayload::prompt_variables)
                               .field("prompt_model", &LlmJobPayload::prompt_model)
                               .json_object_only();
  return spec;
}

nlohmann::ordered_json payload_to_json(const LlmJobPayload& p) { return core::to_json_value(p); }

nlohmann::ordered_json payload_to_stored_json(const LlmJobPayload& p) {
  nlohmann::ordered_json j = payload_to_json(p);
  // The key is blanked and not erased, because the record requires "api_key" and payload_from_json
  // would refuse a stored job without it. The comparison ignores case, so "Ollama" keeps its value
  // just as "ollama" does, while "groq" is stored with "".
  if (unicode_lower(p.provider) != "ollama") j["api_key"] = "";
  return j;
}

// Returns the record's message as plain text on failure; the caller decides what kind of error it
// becomes.
std::expected<LlmJobPayload, std::string> payload_from_json(const nlohmann::json& v) {
  return core::from_json_value<LlmJobPayload>(v);
}

}  // namespace mv::llm
