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

std::vector<lib::Command> llm_commands();

namespace {

using OptText = std::optional<std::string>;

lib::Reply generate_report(const lib::App& app, std::string provider, std::string model, std::string api_key,
                           std::uint32_t max_tokens, double temperature, std::string system_prompt,
                           std::string user_prompt, OptText thinking, OptText effort,
                           std::optional<bool> extended_context, OptText endpoint, OptText prompt_id,
                           std::optional<nlohmann::json> prompt_variables, OptText server_prompt_model) {
  llm::LlmJobPayload p{.provider = std::move(provider),
                       .model = std::move(model),
                       .api_key = std::move(api_key),
                       .max_tokens = max_tokens,
                       .temperature = temperature,
                       .system_prompt = std::move(system_prompt),
                       .user_prompt = std::move(user_prompt),
                       .thinking = std::move(thinking),
                       .effort = std::move(effort),
                       .extended_context = extended_context,
                       .endpoint = std::move(endpoint),
                       .prompt_id = std::move(prompt_id),
                       .prompt_variables = std::move(prompt_variables),
                       .prompt_model = std::move(server_prompt_model)};
  auto text = llm::run_llm_completion(app.state(), p);
  if (!text) return core::fail(std::move(text.error()));
  return nlohmann::json(std::move(*text));
}

lib::Reply list_anthropic_models(const lib::App& app, std::string api_key) {
  auto models = llm::list_anthropic_models(api_key, app.state().get<llm::ServiceAddresses>().anthropic);
  if (!models) return core::fail(std::move(models.error()));
  return nlohmann::json(*models);
}

lib::Reply cloud_status(const lib::App& app) {
  auto me = cloud::cloud_status(app.state());
  if (!me) return core::fail(std::move(me.error()));
  return nlohmann::json(cloud::to_json(*me));
}

lib::Reply cloud_ensure_registered(const lib::App& app) {
  auto me = cloud::register_cloud(app.state());
  if (!me) return core::fail(std::move(me.error()));
  return nlohmann::json(cloud::to_json(*me));
}

lib::Reply cloud_create_topup(const lib::App& app, std::uint32_t pack) {
  auto r = cloud::cloud_create_topup(app.state(), pack);
  if (!r) return core::fail(std::move(r.error()));
  return nlohmann::json(cloud::to_json(*r));
}

lib::Reply cloud_open_portal(const lib::App& app) {
  auto r = cloud::cloud_open_portal(app.state());
  if (!r) return core::fail(std::move(r.error()));
  return nlohmann::json(cloud::to_json(*r));
}

lib::Reply cloud_get_credential(const lib::App& app) {
  auto r = cloud::cloud_get_credential(app.state());
  if (!r) return core::fail(std::move(r.error()));
  return nlohmann::json(*r);
}

lib::Reply cloud_install_id(const lib::App& app) {
  auto r = cloud::cloud_install_id(app.state());
  if (!r) return core::fail(std::move(r.error()));
  return *r ? nlohmann::json(**r) : nlohmann::json(nullptr);
}

lib::Reply get_provider_api_keys(const lib::App& app) {
  auto keys = cloud::get_provider_api_keys(app.state());
  if (!keys) return core::fail(std::move(keys.error()));
  return nlohmann::json(*keys);
}

lib::Reply set_provider_api_key(const lib::App& app, std::string provider, std::string api_key) {
  auto r = cloud::set_provider_api_key(app.state(), provider, api_key);
  if (!r) return core::fail(std::move(r.error()));
  return nlohmann::json(nullptr);
}

}  // namespace

std::vector<lib::Command> llm_commands() {
  using lib::arg;
  using lib::Mode;
  return {
      lib::command("generate_report", Mode::Task, &generate_report, arg<std::string>("provider"),
                   arg<std::string>("model"), arg<std::string>("apiKey"), arg<std::uint32_t>("maxTokens"),
                   arg<double>("temperature"), arg<std::string>("systemPrompt"), arg<std::string>("userPrompt"),
                   arg<OptText>("thinking"), arg<OptText>("effort"), arg<std::optional<bool>>("extendedContext"),
                   arg<OptText>("endpoint"), arg<OptText>("promptId"),
                   arg<std::optional<nlohmann::json>>("promptVariables"), arg<OptText>("serverPromptModel")),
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
