// list_hosted_prompts: the prompts that the cloud service hosts, for the page's library.

#include <string>
#include <vector>

#include "cloud/hosted_prompts.h"
#include "lib/command.h"

namespace mv::commands {

std::vector<lib::Command> prompts_commands();

namespace {

lib::Reply list_hosted_prompts(const lib::App& app) {
  auto prompts = cloud::list_hosted_prompts(app.state());
  if (!prompts) return core::fail(std::move(prompts.error()));
  nlohmann::json out = nlohmann::json::array();
  for (const auto& p : *prompts) out.push_back(nlohmann::json(cloud::to_json(p)));
  return out;
}

}  // namespace

std::vector<lib::Command> prompts_commands() {
  return {lib::command("list_hosted_prompts", lib::Mode::Task, &list_hosted_prompts)};
}

}  // namespace mv::commands
