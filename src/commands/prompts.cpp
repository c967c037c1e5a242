// list_hosted_prompts: the prompts that the cloud service hosts, for the page's library.

#include <string>
#include <vector>

#include "cloud/hosted_prompts.h"
#include "lib/command.h"

namespace mv::commands {

std::vector<lib::Command> prompts_commands();

namespace {

core::Result<std::vector<cloud::HostedPrompt>> list_hosted_prompts(const lib::App& app) {
  return cloud::list_hosted_prompts(app.state());
}

}  // namespace

std::vector<lib::Command> prompts_commands() {
  return {lib::command("list_hosted_prompts", lib::Mode::Task, &list_hosted_prompts)};
}

}  // namespace mv::commands
