#pragma once

// The text work of a finished generation: the model's answer cleaned of its reasoning
// blocks, the pseudonyms put back, and the provenance stamp of the report.

#include <optional>
#include <string>
#include <string_view>

#include "modules/reports/report_rewrite.h"

namespace mv::jobs {

struct StoredJob;

// Reasoning blocks (<thinking>…</thinking>, else <think>…</think>, tags in any ASCII case)
// taken out and placed under "# Thinking" before the answer.
std::string clean_generated_text(std::string_view text);
// "[P001]" → the person's name, then "[C001]" → the company's name (each when given and not
// empty).
std::string restore_job_pseudonyms(std::string text, const std::optional<std::string>& patient_name,
                                   const std::optional<std::string>& company_name);
// Runs of Unicode white space as one space, none at the ends.
std::string collapse_whitespace(std::string_view text);
// "Profile (provider/model)", or "provider/model" without a (non-blank) profile name.
std::string model_profile_label(const std::optional<std::string>& profile_name, std::string_view provider,
                                std::string_view model);
// "sha256:" + hex SHA-256 of system prompt, 0x00, user prompt.
std::string prompt_sha256_hash(std::string_view system_prompt, std::string_view user_prompt);
bool is_hosted_prompt(std::string_view provider, const std::optional<std::string>& prompt_id, bool has_variables);
std::string provenance_prompt_hash(std::string_view provider, const std::optional<std::string>& prompt_id,
                                   bool has_variables, std::string_view system_prompt, std::string_view user_prompt);
reports::Provenance generation_provenance(const StoredJob& job);

}  // namespace mv::jobs
