#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "core/record.h"

namespace mv::lib {
class ManagedState;
}

namespace mv::cloud {

// A prompt hosted by the cloud service, as the page's library shows it.
struct HostedPrompt {
  std::string prompt_id;
  std::optional<std::string> model;
  std::optional<std::string> environment;
  std::string content;
  std::optional<std::string> updated_at;
  std::vector<std::string> variables;
  std::vector<std::string> body_only_variables;
  static const core::Record<HostedPrompt>& record_spec();
};

// The prompt file's front matter and body (dotprompt form: YAML between "---" lines).
std::pair<std::string, std::string> split_dotprompt(std::string_view text);
// The first non-empty "model:" line of the front matter, unchanged (quotes kept).
std::optional<std::string> hosted_prompt_model(std::string_view text);
// The string keys of the front matter's input.schema mapping, in document order.
std::vector<std::string> input_schema_keys(std::string_view text);
// The names of the body's {{name}} placeholders, in order of first appearance.
std::vector<std::string> body_placeholders(std::string_view text);

// A raw prompt of the listing turned into the page's form.
HostedPrompt to_hosted_prompt(std::string prompt_id, std::optional<std::string> environment,
                              std::optional<std::string> updated_at, std::optional<std::string> content);

// The listing of the cloud service's model proxy (GET "/prompts/list" with the hosted-prompt
// token as bearer, 20 seconds). The token comes from MAVREL_PROMPTS_TOKEN or the credential
// store entry "prompts_token"; without one the call fails with ConfigError.
core::Result<std::vector<HostedPrompt>> list_hosted_prompts(lib::ManagedState& state);

inline constexpr const char* kPromptsNotConfigured =
    "Hosted prompts are not configured: set MAVREL_PROMPTS_TOKEN or store the token in the keyring";

}  // namespace mv::cloud
