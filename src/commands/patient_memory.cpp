// A person's memory document and the pending memory proposal beside it.

#include <optional>
#include <string>
#include <vector>

#include "core/try.h"
#include "lib/command.h"
#include "lib/command_events.h"
#include "modules/person/memory.h"

namespace mv::commands {

// Gives the page access to a person's memory text and to the proposal waiting beside it. The
// handlers pass their arguments to the person module, which does the file work, and return its
// results or errors. Saving or deleting a proposal also sends an event carrying the person folder,
// so that open views can follow the change. The listing joins each proposal with its person folder
// in one flat record.
std::vector<lib::Command> patient_memory_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using core::Result;
using core::Status;
using lib::App;
using lib::arg;
using lib::Mode;
using OptText = std::optional<std::string>;
namespace ps = person;

// An item of the proposal listing: the person folder, then the proposal's fields.
struct MemoryProposalItem : ps::MemoryProposal {
  // A field of the derived type, so in aggregate initialisation it comes after the base proposal,
  // although the record specification below puts it first.
  std::string patient;
  static const core::Record<MemoryProposalItem>& record_spec();
};

const core::Record<MemoryProposalItem>& MemoryProposalItem::record_spec() {
  // Built once, on the first call; initialisation of a function-local static is thread-safe, and
  // the returned reference stays valid afterwards.
  static const auto spec = [] {
    core::Record<MemoryProposalItem> r("MemoryProposalItem", core::Absent::Omit);
    r.required("patient", &MemoryProposalItem::patient);
    // The proposal's own fields are added by the person module, so a field added there reaches
    // this listing without a change here.
    ps::memory_proposal_fields(r);
    return r;
  }();
  return spec;
}

Result<std::optional<std::string>> get_patient_memory(const App&, std::string patient, OptText vault_path) {
  return ps::get_patient_memory(patient, vault_path);
}

Status save_patient_memory(const App&, std::string patient, std::string content, OptText vault_path) {
  return ps::save_patient_memory(patient, content, vault_path);
}

Result<std::vector<MemoryProposalItem>> list_memory_proposals(const App&, OptText vault_path) {
  auto r = ps::list_memory_proposals(vault_path);
  if (!r) return std::unexpected(std::move(r.error()));
  std::vector<MemoryProposalItem> out;
  out.reserve(r->size());
  // The inner braces initialise the MemoryProposal base and the second value the patient field.
  // Both are moved out of the result, which is not read again.
  for (auto& item : *r) out.push_back(MemoryProposalItem{{std::move(item.proposal)}, std::move(item.patient)});
  return out;
}

Status save_memory_proposal(const App& app, std::string patient, ps::MemoryProposal proposal, OptText vault_path) {
  // A failed save returns here, before the event, so listeners are not told of a change that did
  // not happen.
  MV_TRY_VOID(ps::save_memory_proposal(patient, proposal, vault_path));
  lib::emit(app, lib::kMemoryProposalUpdated, patient);
  return {};
}

Result<std::optional<ps::MemoryProposal>> get_memory_proposal(const App&, std::string patient, OptText vault_path) {
  return ps::get_memory_proposal(patient, vault_path);
}

Status delete_memory_proposal(const App& app, std::string patient, OptText vault_path) {
  // As with saving, the same event follows only a successful delete; a listener has to read the
  // proposal again to learn which of the two took place.
  MV_TRY_VOID(ps::delete_memory_proposal(patient, vault_path));
  lib::emit(app, lib::kMemoryProposalUpdated, patient);
  return {};
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> patient_memory_commands() {
  using S = std::string;
  return {
      lib::command("get_patient_memory", Mode::Task, &get_patient_memory, arg<S>("patientName"),
                   arg<OptText>("vaultPath")),
      lib::command("save_patient_memory", Mode::Task, &save_patient_memory, arg<S>("patientName"), arg<S>("content"),
                   arg<OptText>("vaultPath")),
      lib::command("list_memory_proposals", Mode::Task, &list_memory_proposals, arg<OptText>("vaultPath")),
      lib::command("save_memory_proposal", Mode::Task, &save_memory_proposal, arg<S>("patientName"),
                   arg<ps::MemoryProposal>("proposal"), arg<OptText>("vaultPath")),
      lib::command("get_memory_proposal", Mode::Task, &get_memory_proposal, arg<S>("patientName"),
                   arg<OptText>("vaultPath")),
      lib::command("delete_memory_proposal", Mode::Task, &delete_memory_proposal, arg<S>("patientName"),
                   arg<OptText>("vaultPath")),
  };
}

}  // namespace mv::commands
