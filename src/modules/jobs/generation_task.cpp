/*
 * Generates a report's text in a background task and writes the outcome into the report file.
 * Spawning hands the job and its running claim to the runtime; the task asks the model, honours a
 * cancellation, writes the text and then dispatches the follow-up documents. Each follow-up gets
 * its own report file and job file and is spawned the same way. The job file is deleted after
 * success or cancellation and stays after a failure.
 */
#include "modules/jobs/generation_task.h"

#include "core/clock.h"

#include <exception>
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/try.h"
#include "lib/app.h"
#include "lib/command_events.h"
#include "lib/runtime.h"
#include "modules/jobs/generation_text.h"
#include "modules/llm/provider.h"
#include "modules/reports/layout.h"
#include "modules/reports/report_create.h"
#include "modules/reports/report_rewrite.h"

namespace fs = std::filesystem;

namespace mv::jobs {

// Lets no exception out: run_generation_job calls this after the result is written, and a throw
// there would reach the task's catch, which records the report as failed.
void emit_report_generation_updated(const lib::App& app, std::string_view patient, std::string_view specialty,
                                    std::string_view episode, std::string_view filename) {
  try {
    lib::emit(
        app, lib::kReportGenerationUpdated,
        lib::ReportLocation{std::string(patient), std::string(specialty), std::string(episode), std::string(filename)});
  } catch (...) {  // NOLINT(bugprone-empty-catch): the page learns of the report at its next reload
  }
}

// Refuses ".." anywhere, so a harmless name such as "a..b" is turned down too.
bool has_path_characters(std::string_view name) {
  return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
         name.find("..") != std::string_view::npos;
}

void spawn_generation_job(const lib::App& app, fs::path vault_root, fs::path report_path, StoredJob job,
                          RunningClaim claim) {
  // A caller without a claim gets one here. The key must be built before `job` is moved from
  // below.
  if (!claim) {
    claim = claim_running(app, vault_root, generation_job_key(job.patient, job.specialty, job.episode, job.filename));
  }
  // The task owns its data and its place in the running registry; nobody waits for it.
  auto owned = std::make_shared<std::tuple<fs::path, fs::path, StoredJob, RunningClaim>>(
      std::move(vault_root), std::move(report_path), std::move(job), std::move(claim));
  // The task and the outer catch share `owned`, so when spawn throws, the job and its claim are
  // still at hand to release and to record as failed.
  try {
    app.runtime().spawn([app, owned] {
      auto& [root, path, task_job, task_claim] = *owned;
      try {
        run_generation_job(app, root, path, task_job);
      } catch (const std::exception& e) {
        (void)record_generation_failure(app, root, task_job, std::string("Internal error: ") + e.what());
      }
      // Reached after a normal return and after a caught std::exception alike, and only once the
      // outcome has been dealt with, so the key stays claimed while the report is being written.
      task_claim.release();
    });
  } catch (const std::exception& e) {
    auto& [root, path, task_job, task_claim] = *owned;
    task_claim.release();
    (void)record_generation_failure(app, root, task_job, std::string("Could not start the generation: ") + e.what());
  }
}

core::Status record_generation_failure(const lib::App& app, const fs::path& vault_root, const StoredJob& job,
                                       std::string error_text) {
  MV_TRY_VOID(reports::ensure_vault_dir(vault_root));
  // A true value means the front matter did not parse and the status was not changed; the event is
  // sent all the same. An error returns before the event.
  auto updated = MV_TRY(reports::update_report_status(vault_root, job.patient, job.specialty, job.episode, job.filename,
                                                      reports::ReportStatus::Failed, std::move(error_text),
                                                      std::nullopt, std::nullopt));
  if (updated) {
    std::cerr << "[background-report] could not record the failure of " << job.filename
              << ": its frontmatter does not parse, so it still reads as 'generating'.\n";
  }
  emit_report_generation_updated(app, job.patient, job.specialty, job.episode, job.filename);
  return {};
}

core::Status dispatch_session_document(const lib::App& app, const fs::path& vault_root, const StoredJob& parent,
                                       const SessionDocPayload& doc, const std::string& cleaned_text) {
  const bool has_display = !reports::is_blank(doc.display_filename);
  // Checked before anything is written, so a refused document leaves no report file behind.
  if (has_path_characters(doc.report_type) || (has_display && has_path_characters(doc.display_filename))) {
    return core::fail(core::MavrelError::validation("Report type and display name must not contain '/', '\\' or '..'"));
  }
  MV_TRY_VOID(reports::ensure_vault_dir(vault_root));
  const std::uint64_t now = core::unix_seconds_now();
  std::string prompt = doc.user_prompt;
  {
    static constexpr std::string_view kMarker = "[[CONSULTATION]]";
    std::size_t pos = 0;
    // The search goes on after the inserted text, so a marker inside that text is not expanded
    // again, which would never end. With the prompt "Sum: [[CONSULTATION]]" and the text "see
    // [[CONSULTATION]]", the match at 5 is replaced by 20 characters and the search resumes at 25,
    // the end.
    while ((pos = prompt.find(kMarker, pos)) != std::string::npos) {
      prompt.replace(pos, kMarker.size(), cleaned_text);
      pos += cleaned_text.size();
    }
  }
  reports::NewReport report;
  report.id = "report_" + std::to_string(now);
  report.report_type = doc.report_type;
  report.title = doc.title;
  report.patient = parent.patient;
  report.specialty = parent.specialty;
  report.episode = parent.episode;
  report.report_date = parent.report_date;
  if (has_display) report.display_filename = doc.display_filename;
  report.appointment_datetime = parent.appointment_datetime;
  report.status = reports::ReportStatus::Generating;
  report.created_at = now;
  report.updated_at = now;
  // The name comes from the creation, and the path, the job and its key below must all use this
  // one.
  auto filename = MV_TRY(reports::create_report_file(vault_root, report));
  const fs::path report_path = reports::episode_dir(vault_root, parent.patient, parent.specialty, parent.episode) /
                               reports::kReportsFolder / filename;

  // The copy keeps the parent's original names and remaining payload settings. Its document list
  // is cleared, otherwise each follow-up would dispatch the same documents again without end. The
  // prompt id is dropped because it came with the parent's prompt, which is replaced here.
  StoredJob follow = parent;
  follow.filename = filename;
  follow.session_documents.clear();
  follow.payload.user_prompt = std::move(prompt);
  follow.payload.prompt_id.reset();
  // Written before the task starts, because the task deletes this file when it succeeds or is
  // cancelled.
  if (auto ok = write_job_sidecar(report_path, follow); !ok) {
    // Without a job file nothing could retry the follow-up: it fails now rather than reading
    // "generating" with no task behind it.
    (void)record_generation_failure(app, vault_root, follow, core::describe_error(ok.error()));
    return core::fail(std::move(ok.error()));
  }
  emit_report_generation_updated(app, follow.patient, follow.specialty, follow.episode, follow.filename);
  spawn_generation_job(app, vault_root, report_path, std::move(follow));
  return {};
}

void run_generation_job(const lib::App& app, const fs::path& vault_root, const fs::path& report_path,
                        const StoredJob& job) {
  if (auto ok = reports::ensure_vault_dir(vault_root); !ok) {
    (void)record_generation_failure(app, vault_root, job, "Vuvod unavailable: " + core::describe_error(ok.error()));
    return;
  }
  const std::string key = generation_job_key(job.patient, job.specialty, job.episode, job.filename);

  auto answer = llm::run_llm_completion(app.state(), job.payload);

  // Asked after the model call and before its answer is looked at, so a cancellation during the
  // call wins over a result and over an error: the text is dropped and no failure is recorded.
  if (take_generation_cancelled(app, key)) {
    delete_job_sidecar(report_path);
    emit_report_generation_updated(app, job.patient, job.specialty, job.episode, job.filename);
    return;
  }
  if (!answer) {
    (void)record_generation_failure(app, vault_root, job, core::describe_error(answer.error()));
    return;
  }
  const std::string cleaned = clean_generated_text(*answer);
  std::string final_text = restore_job_pseudonyms(cleaned, job.original_patient_name, job.original_company_name);
  const reports::Provenance provenance = generation_provenance(job);
  auto updated = reports::update_report_status(vault_root, job.patient, job.specialty, job.episode, job.filename,
                                               reports::ReportStatus::ReadyForReview, std::nullopt,
                                               std::move(final_text), provenance);
  // An error means the write failed, and the report is recorded as failed. A true value, handled
  // next, means the text was written without its status, and the follow-ups still run.
  if (!updated) {
    (void)record_generation_failure(app, vault_root, job,
                                    "Could not write result: " + core::describe_error(updated.error()));
    return;
  }
  if (*updated) {
    std::cerr << "[background-report] " << job.filename
              << " generated successfully but its frontmatter does not parse: the result was written, the status and "
                 "provenance stamp were not. Repair the YAML block to clear the stale status.\n";
  }
  // Follow-ups receive `cleaned`, the text before the pseudonyms are replaced, so their prompts
  // carry the same pseudonyms as the parent's answer; each restores the names in its own result. A
  // failed dispatch is logged and does not change the parent's status.
  for (const auto& doc : job.session_documents) {
    if (auto ok = dispatch_session_document(app, vault_root, job, doc, cleaned); !ok) {
      std::cerr << "[session-doc] Failed to dispatch '" << doc.display_filename
                << "': " << core::describe_error(ok.error()) << "\n";
    }
  }
  // Deleted only after the result is written and the follow-ups are dispatched, so a process that
  // stops earlier leaves the job file in place.
  delete_job_sidecar(report_path);
  emit_report_generation_updated(app, job.patient, job.specialty, job.episode, job.filename);
}

}  // namespace mv::jobs
