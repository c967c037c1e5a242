#pragma once

// The generation task of a background report job: one detached task of the runtime per job,
// which calls the model, writes the cleaned result with its provenance into the report,
// dispatches the follow-up documents and tells the page through "report-generation-updated".

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"
#include "modules/jobs/job_registry.h"
#include "modules/jobs/stored_job.h"

namespace mv::lib {
class App;
}

namespace mv::jobs {

// Sends the event naming the report; a failure to send is ignored.
void emit_report_generation_updated(const lib::App& app, std::string_view patient, std::string_view specialty,
                                    std::string_view episode, std::string_view filename);

// Starts the job's task and returns at once. `claim` counts the task as running for its report
// until it ends; an empty claim is counted here.
void spawn_generation_job(const lib::App& app, std::filesystem::path vault_root, std::filesystem::path report_path,
                          StoredJob job, RunningClaim claim = {});

// The task's body (runs on the calling thread).
void run_generation_job(const lib::App& app, const std::filesystem::path& vault_root,
                        const std::filesystem::path& report_path, const StoredJob& job);

// Creates the follow-up report of one session document, writes its job file and starts its task.
core::Status dispatch_session_document(const lib::App& app, const std::filesystem::path& vault_root,
                                       const StoredJob& parent, const SessionDocPayload& doc,
                                       const std::string& cleaned_text);

// Marks the job's report failed with the text in the vault the task runs in and tells the page.
core::Status record_generation_failure(const lib::App& app, const std::filesystem::path& vault_root,
                                       const StoredJob& job, std::string error_text);

// Whether a report type or display name could leave its folder ("/", "\" or "..").
bool has_path_characters(std::string_view name);

}  // namespace mv::jobs
