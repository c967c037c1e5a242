#pragma once

// A background report job as it is kept in its job file beside the report: the request to a
// language model and what the generation needs afterwards. Job files never hold a provider
// key (the Ollama server address, which the payload keeps in the key field, excepted).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/record.h"
#include "modules/llm/provider.h"

namespace mv::jobs {

// A follow-up document generated from a finished report. "[[CONSULTATION]]" in the user
// prompt marks where the finished text goes.
struct SessionDocPayload {
  std::string report_type;
  std::string display_filename;
  std::string title;
  std::string user_prompt;
  bool operator==(const SessionDocPayload&) const = default;
  static const core::Record<SessionDocPayload>& record_spec();
};

struct StoredJob {
  std::string patient;
  std::string specialty;
  std::string episode;
  std::string filename;
  std::optional<std::string> vault_path;  // as the start command was given it; none: default vault
  llm::LlmJobPayload payload;
  std::optional<std::string> original_patient_name;  // put back for "[P001]"
  std::optional<std::string> original_company_name;  // put back for "[C001]"
  std::optional<std::string> report_date;
  std::optional<std::string> appointment_datetime;
  std::vector<SessionDocPayload> session_documents;
  std::optional<std::string> model_profile;
  bool operator==(const StoredJob&) const = default;
  static const core::Record<StoredJob>& record_spec();
};

// "." + the report's stem + ".job.json" beside the report.
std::filesystem::path job_sidecar_path(const std::filesystem::path& report_path);

// The job file's text: the twelve keys in order, the payload's key blanked (but for Ollama),
// two-space indentation, no final newline. A text that cannot be serialised gives ParseError.
core::Result<std::string> job_file_text(const StoredJob& job);
// Writes the job file in one plain write (no folder is created).
core::Status write_job_sidecar(const std::filesystem::path& report_path, const StoredJob& job);
// Reads the job file: FileReadError "Cannot read job sidecar <path>: <reason>" when it cannot
// be read as UTF-8 text, ParseError with the reader's message when it does not hold a job.
core::Result<StoredJob> read_job_sidecar(const std::filesystem::path& report_path);
// Parses a job file's text.
std::expected<StoredJob, std::string> parse_job_text(std::string_view text);
// Deletes the job file; every failure is ignored.
void delete_job_sidecar(const std::filesystem::path& report_path);
// Replaces the job file with `content` through a ".tmp" sibling and a rename; false when the
// job file was left as it was (the temporary file is removed). `vault` is the vault root that
// holds it.
bool rewrite_job_sidecar(const std::filesystem::path& vault, const std::filesystem::path& sidecar_path,
                         std::string_view content);

// "patient|specialty|episode|filename".
std::string generation_job_key(std::string_view patient, std::string_view specialty, std::string_view episode,
                               std::string_view filename);

// Whether the provider id is "ollama" in any ASCII letter case.
bool is_ollama(std::string_view provider);

}  // namespace mv::jobs
