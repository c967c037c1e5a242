// The language-model commands (one completion, the Anthropic model list), the cloud account
// commands and the provider-key commands.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cloud/account_commands.h"
#include "cloud/provider_keys.h"
#include "cloud/registration.h"
#include "lib/command.h"
#include "modules/llm/anthropic.h"
#include "modules/llm/provider.h"
#include "modules/llm/service_addresses.h"

namespace mv::commands {

// Connects named commands to the language-model and cloud modules. Handlers here draw on the App:
// its state is passed down or queried for service addresses, so the state they need must be in
// place before a command runs. Completion takes its many settings as one payload assembled from
// separate keys, while the other commands take at most two plain arguments. Results and errors
// return to the caller as the modules gave them.
std::vector<lib::Command> llm_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using OptText = std::optional<std::string>;

core::Result<std::string> generate_report(const lib::App& app, llm::LlmJobPayload payload) {
  return llm::run_llm_completion(app.state(), payload);
}

// The key comes from the caller with each request and is not looked up among the stored provider
// keys.
core::Result<std::vector<llm::AnthropicModelInfo>> list_anthropic_models(const lib::App& app, std::string api_key) {
  // The address is taken from the ServiceAddresses held in the app state, so replacing that object
  // redirects this request without a change here.
  return llm::list_anthropic_model_infos(api_key, app.state().get<llm::ServiceAddresses>().anthropic);
}

core::Result<cloud::MeResponse> cloud_status(const lib::App& app) { return cloud::cloud_status(app.state()); }

// The command name and the function behind it differ: this one ends in register_cloud.
core::Result<cloud::MeResponse> cloud_ensure_registered(const lib::App& app) {
  return cloud::register_cloud(app.state());
}

core::Result<cloud::CheckoutResponse> cloud_create_topup(const lib::App& app, std::uint32_t pack) {
  return cloud::cloud_create_topup(app.state(), pack);
}

core::Result<cloud::PortalResponse> cloud_open_portal(const lib::App& app) {
  return cloud::cloud_open_portal(app.state());
}

// There are three outcomes to tell apart: an error, success with no credential, and success with
// one. An empty optional is therefore not a failure. cloud_install_id has the same shape.
core::Result<std::optional<cloud::CloudCredential>> cloud_get_credential(const lib::App& app) {
  return cloud::cloud_credential(app.state());
}

core::Result<std::optional<std::string>> cloud_install_id(const lib::App& app) {
  return cloud::cloud_install_id(app.state());
}

// Returns the whole map in one call, while the setter below changes the key of a single provider.
core::Result<std::map<std::string, std::string>> get_provider_api_keys(const lib::App& app) {
  return cloud::get_provider_api_keys(app.state());
}

core::Status set_provider_api_key(const lib::App& app, std::string provider, std::string api_key) {
  return cloud::set_provider_api_key(app.state(), provider, api_key);
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> llm_commands() {
  using lib::arg;
  using lib::member;
  using lib::Mode;
  using P = llm::LlmJobPayload;
  // In the group, each key is tied to a payload field by a member pointer, so the field and its
  // type come from the pointer and not from the position. A new payload field stays at its default
  // until it gets a member entry here. Note that "serverPromptModel" fills prompt_model, while
  // "model" fills model. Rows using arg remain positional: in set_provider_api_key the provider
  // must come before the key, and as both are strings the compiler would not notice a swap.
  return {
      lib::command(
          "generate_report", Mode::Task, &generate_report,
          lib::group(member("provider", &P::provider), member("model", &P::model), member("apiKey", &P::api_key),
                     member("maxTokens", &P::max_tokens), member("temperature", &P::temperature),
                     member("systemPrompt", &P::system_prompt), member("userPrompt", &P::user_prompt),
                     member("thinking", &P::thinking), member("effort", &P::effort),
                     member("extendedContext", &P::extended_context), member("endpoint", &P::endpoint),
                     member("promptId", &P::prompt_id), member("promptVariables", &P::prompt_variables),
                     member("serverPromptModel", &P::prompt_model))),
      lib::command("list_anthropic_models", Mode::Task, &list_anthropic_models, arg<std::string>("apiKey")),
      lib::command("cloud_status", Mode::Task, &cloud_status),
      lib::command("cloud_ensure_registered", Mode::Task, &cloud_ensure_registered),
      lib::command("cloud_create_topup", Mode::Task, &cloud_create_topup, arg<std::uint32_t>("pack")),
      lib::command("cloud_open_portal", Mode::Task, &cloud_open_portal),
      lib::command("cloud_get_credential", Mode::Task, &cloud_get_credential),
      lib::command("cloud_install_id", Mode::Task, &cloud_install_id),
      lib::command("get_provider_api_keys", Mode::Task, &get_provider_api_keys),
      lib::command("set_provider_api_key", Mode::Task, &set_provider_api_key, arg<std::string>("provider"),
                   arg<std::string>("apiKey")),
  };
}

}  // namespace mv::commands
