#pragma once

// A person's memory document (_memory.md) and the one pending memory proposal beside it
// (_memory_pending.json).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "core/record.h"

namespace mv::person {

struct MemoryProposal {
  std::string status;
  std::string source_specialty;
  std::string source_episode;
  std::string source_report;
  std::string report_date;
  std::string company_name;
  std::string proposed;
  std::optional<std::string> error;
  double updated_at = 0;
  std::optional<std::string> module;
  std::optional<std::string> prompt_hash;
  std::optional<std::string> model_profile;

  static const core::Record<MemoryProposal>& record_spec();
};

// The proposal's fields, in their order, added to the record of T: MemoryProposal or a record
// made of a proposal and more.
template <class T>
core::Record<T>& memory_proposal_fields(core::Record<T>& r) {
  return r.required("status", &T::status)
      .required("source_specialty", &T::source_specialty)
      .required("source_episode", &T::source_episode)
      .required("source_report", &T::source_report)
      .required("report_date", &T::report_date)
      .field("company_name", &T::company_name)
      .field("proposed", &T::proposed)
      .field("error", &T::error)
      .null_when_absent()
      .field("updated_at", &T::updated_at)
      .field("module", &T::module)
      .field("prompt_hash", &T::prompt_hash)
      .field("model_profile", &T::model_profile);
}

nlohmann::ordered_json memory_proposal_to_json(const MemoryProposal& p);
// {"patient": folder, then the proposal's fields}
nlohmann::ordered_json memory_proposal_item_to_json(std::string_view patient, const MemoryProposal& p);

core::Result<std::optional<std::string>> get_patient_memory(std::string_view patient,
                                                            const std::optional<std::string>& vault_path);
core::Status save_patient_memory(std::string_view patient, std::string_view content,
                                 const std::optional<std::string>& vault_path);

core::Status save_memory_proposal(std::string_view patient, const MemoryProposal& proposal,
                                  const std::optional<std::string>& vault_path);
// None when there is no proposal or its file does not read as one.
core::Result<std::optional<MemoryProposal>> get_memory_proposal(std::string_view patient,
                                                                const std::optional<std::string>& vault_path);
core::Status delete_memory_proposal(std::string_view patient, const std::optional<std::string>& vault_path);

struct MemoryProposalListItem {
  std::string patient;
  MemoryProposal proposal;
};
core::Result<std::vector<MemoryProposalListItem>> list_memory_proposals(const std::optional<std::string>& vault_path);

}  // namespace mv::person
