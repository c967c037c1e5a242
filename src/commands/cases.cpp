// The case commands: a person's cases created, listed, updated and deleted, episodes linked
// to them, and the documents of a case's episodes gathered for a question.

#include <optional>
#include <string>
#include <vector>

#include "lib/command.h"
#include "modules/cases/case_ops.h"

namespace mv::commands {

std::vector<lib::Command> cases_commands();

namespace {

using lib::App;
using lib::Reply;
using OptString = std::optional<std::string>;

Reply case_reply(core::Result<cases::CaseDefinition> r) {
  if (!r) return core::fail(std::move(r.error()));
  return nlohmann::json(cases::to_json(*r));
}

Reply create_case(const App&, std::string patient, std::string label, OptString notes, OptString vault_path) {
  return case_reply(cases::create_case(patient, label, notes, vault_path));
}

Reply get_cases(const App&, std::string patient, OptString vault_path) {
  auto list = cases::get_cases(patient, vault_path);
  if (!list) return core::fail(std::move(list.error()));
  auto out = nlohmann::json::array();
  for (const auto& c : *list) out.push_back(nlohmann::json(cases::to_json(c)));
  return out;
}

Reply update_case(const App&, std::string patient, std::string case_id, OptString label, OptString notes,
                  OptString vault_path) {
  return case_reply(cases::update_case(patient, case_id, label, notes, vault_path));
}

}  // namespace

std::vector<lib::Command> cases_commands() {
  using lib::arg;
  using lib::command;
  using lib::Mode;
  return {
      command("create_case", Mode::Task, &create_case, arg<std::string>("patient"), arg<std::string>("label"),
              arg<OptString>("notes"), arg<OptString>("vaultPath")),
      command("get_cases", Mode::Task, &get_cases, arg<std::string>("patient"), arg<OptString>("vaultPath")),
      command("update_case", Mode::Task, &update_case, arg<std::string>("patient"), arg<std::string>("caseId"),
              arg<OptString>("label"), arg<OptString>("notes"), arg<OptString>("vaultPath")),
  };
}

}  // namespace mv::commands
