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

// Binds command names to the functions of the cases module. The table built here gives, for each
// command, the argument keys and the handler that receives the decoded values. A handler passes
// them to the module function of the same name and returns its result unchanged, errors included.
// No handler keeps state or reads the App it is handed, so the person and the optional vault path
// have to come with every call.
std::vector<lib::Command> cases_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using lib::App;
using OptString = std::optional<std::string>;
using core::Result;
using core::Status;

// The label is required here, while notes may be absent and is then passed on as an empty
// optional, not as empty text.
Result<cases::CaseDefinition> create_case(const App&, std::string patient, std::string label, OptString notes,
                                          OptString vault_path) {
  // The cases:: qualifier is needed: the bare name would find this handler, whose first parameter
  // is an App.
  return cases::create_case(patient, label, notes, vault_path);
}

Result<std::vector<cases::CaseDefinition>> get_cases(const App&, std::string patient, OptString vault_path) {
  return cases::get_cases(patient, vault_path);
}

// Label and notes are both optional, so a call can carry one without the other. An absent value
// reaches the module as nullopt, which keeps it distinct from a present but empty string.
Result<cases::CaseDefinition> update_case(const App&, std::string patient, std::string case_id, OptString label,
                                          OptString notes, OptString vault_path) {
  return cases::update_case(patient, case_id, label, notes, vault_path);
}

Status delete_case(const App&, std::string patient, std::string case_id, OptString vault_path) {
  return cases::delete_case(patient, case_id, vault_path);
}

Status link_episode_to_case(const App&, std::string patient, std::string specialty, std::string episode,
                            std::string case_id, OptString vault_path) {
  return cases::link_episode_to_case(patient, specialty, episode, case_id, vault_path);
}

// Takes no case id, unlike linking: the episode is identified by person, specialty and episode
// alone.
Status unlink_episode_from_case(const App&, std::string patient, std::string specialty, std::string episode,
                                OptString vault_path) {
  return cases::unlink_episode_from_case(patient, specialty, episode, vault_path);
}

Result<std::vector<cases::CaseContextDocument>> get_case_context(const App&, std::string patient, std::string case_id,
                                                                 OptString vault_path) {
  return cases::get_case_context(patient, case_id, vault_path);
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> cases_commands() {
  using lib::arg;
  using lib::command;
  using lib::Mode;
  // Keys are matched to handler parameters by position, so each row must follow its handler's
  // order after the App. Types catch only some slips: swapping "label" and "notes" in update_case
  // still compiles, as both are OptString, and would store each text as the other.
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
      command("get_case_context", Mode::Task, &get_case_context, arg<std::string>("patient"),
              arg<std::string>("caseId"), arg<OptString>("vaultPath")),
  };
}

}  // namespace mv::commands
