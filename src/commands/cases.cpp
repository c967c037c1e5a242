// The case commands: a person's cases created, listed, updated and deleted, episodes linked
// to them, and the documents of a case's episodes gathered for a question.

#include <optional>
#include <string>
#include <vector>

#include "lib/command.h"
#include "modules/cases/case_context.h"
#include "modules/cases/case_links.h"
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

Reply null_reply(core::Status s) {
  if (!s) return core::fail(std::move(s.error()));
  return nlohmann::json(nullptr);
}

Reply delete_case(const App&, std::string patient, std::string case_id, OptString vault_path) {
  return null_reply(cases::delete_case(patient, case_id, vault_path));
}

Reply link_episode_to_case(const App&, std::string patient, std::string specialty, std::string episode,
                           std::string case_id, OptString vault_path) {
  return null_reply(cases::link_episode_to_case(patient, specialty, episode, case_id, vault_path));
}

Reply unlink_episode_from_case(const App&, std::string patient, std::string specialty, std::string episode,
                               OptString vault_path) {
  return null_reply(cases::unlink_episode_from_case(patient, specialty, episode, vault_path));
}

Reply get_case_context(const App&, std::string patient, std::string case_id, OptString vault_path) {
  auto docs = cases::get_case_context(patient, case_id, vault_path);
  if (!docs) return core::fail(std::move(docs.error()));
  auto out = nlohmann::json::array();
  for (const auto& d : *docs) out.push_back({{"path", d.path}, {"content", d.content}});
  return out;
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
      command("delete_case", Mode::Task, &delete_case, arg<std::string>("patient"), arg<std::string>("caseId"),
              arg<OptString>("vaultPath")),
      command("link_episode_to_case", Mode::Task, &link_episode_to_case, arg<std::string>("patient"),
              arg<std::string>("specialty"), arg<std::string>("episode"), arg<std::string>("caseId"),
              arg<OptString>("vaultPath")),
      command("unlink_episode_from_case", Mode::Task, &unlink_episode_from_case, arg<std::string>("patient"),
              arg<std::string>("specialty"), arg<std::string>("episode"), arg<OptString>("vaultPath")),
      command("get_case_context", Mode::Task, &get_case_context, arg<std::string>("patient"), arg<std::string>("caseId"),
              arg<OptString>("vaultPath")),
  };
}

}  // namespace mv::commands
