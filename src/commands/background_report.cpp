// Background report generation: start, cancel and retry a report job, and the recovery of
// jobs cut short by an exit.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cloud/credentials.h"
#include "core/clock.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "lib/app.h"
#include "lib/command.h"
#include "modules/jobs/generation_task.h"
#include "modules/jobs/generation_text.h"
#include "modules/jobs/job_registry.h"
#include "modules/jobs/orphan_recovery.h"
#include "modules/jobs/stored_job.h"
#include "modules/llm/service_addresses.h"
#include "modules/llm/text.h"
#include "modules/reports/layout.h"
#include "modules/reports/report_create.h"
#include "modules/reports/report_rewrite.h"
#include "modules/specialties/builtin.h"

namespace fs = std::filesystem;

namespace mv::commands {

std::vector<lib::Command> background_report_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using lib::App;
using OptString = std::optional<std::string>;
using jobs::SessionDocPayload;
using jobs::StoredJob;

constexpr const char* kNoPayload = "Cannot retry: original generation payload is no longer on disk";
constexpr const char* kAlreadyRunning =
    "This report is still being generated. Wait for it to finish or cancel it before retrying.";

// Turns a blank optional into an absent one, so later code has just two cases to tell apart. Other
// text comes back as it was, not trimmed.
OptString non_blank(OptString v) {
  if (v && reports::is_blank(*v)) return std::nullopt;
  return v;
}

// Guards text meant for a file name, where a separator or ".." could lead out of the folder.
core::Status check_file_name_part(const std::string& value) {
  if (jobs::has_path_characters(value)) {
    return core::fail(core::MavrelError::validation("Report type and display name must not contain '/', '\\' or '..'"));
  }
  return {};
}

// Where a command works. Later steps use this specialty and not the argument, which may be absent.
struct Target {
  fs::path root;
  std::string specialty;
};

// Names checked, vault root resolved and created, specialty settled.
core::Result<Target> prologue(const std::string& patient, const std::string& episode, const std::string* filename,
                              const OptString& specialty, const OptString& vault_path) {
  // The names are checked before ensure_vault_dir runs, so a refused name does not cause a vault
  // directory to be created.
  MV_TRY_VOID(core::validate_path_segment(patient, "Patient name"));
  MV_TRY_VOID(core::validate_path_segment(episode, "Episode name"));
  if (filename) {
    MV_TRY_VOID(core::validate_path_segment(*filename, "Filename"));
  }
  if (specialty) {
    MV_TRY_VOID(core::validate_path_segment(*specialty, "Specialty name"));
  }
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  MV_TRY_VOID(reports::ensure_vault_dir(root));
  // An omitted specialty becomes the vault's primary one, looked up after ensure_vault_dir has run
  // on the root.
  Target t{root, specialty ? *specialty : specialties::primary_specialty_name(root)};
  return t;
}

fs::path report_path_of(const Target& t, const std::string& patient, const std::string& episode,
                        const std::string& filename) {
  // The job file is addressed by this path too: start writes it and retry reads it back by the
  // same report path, so both must build the path here.
  return reports::episode_dir(t.root, patient, t.specialty, episode) / reports::kReportsFolder / filename;
}

// The arguments of a background generation: the report to create, then the model request.
struct GenerationRequest {
  std::string title;
  std::string report_type;
  std::string patient_name;
  std::string episode_name;
  OptString specialty;
  OptString vault_path;
  OptString id;
  OptString report_date;
  OptString author_specialty;
  OptString author_name;
  OptString recording_filename;
  OptString display_filename;
  OptString appointment_datetime;
  OptString case_details;
  std::string provider;
  std::string model;
  std::string api_key;
  std::uint32_t max_tokens = 0;
  double temperature = 0;
  std::string system_prompt;
  std::string user_prompt;
  OptString thinking;
  OptString effort;
  std::optional<bool> extended_context;
  OptString endpoint;
  OptString prompt_id;
  OptString original_patient_name;
  OptString original_company_name;
  std::optional<std::vector<SessionDocPayload>> session_documents;
  OptString model_profile_name;
};

// Where the new report lies.
struct StartedGeneration {
  std::string patient;
  std::string specialty;
  std::string episode;
  std::string filename;
  static const core::Record<StartedGeneration>& record_spec();
};

const core::Record<StartedGeneration>& StartedGeneration::record_spec() {
  static const auto spec = core::Record<StartedGeneration>("StartedGeneration")
                               .field("patient", &StartedGeneration::patient)
                               .field("specialty", &StartedGeneration::specialty)
                               .field("episode", &StartedGeneration::episode)
                               .field("filename", &StartedGeneration::filename);
  return spec;
}

// Checks the whole request, creates the report file as generating, writes the job file, then
// spawns the task and returns the report's place without waiting for its text. The order matters:
// the report file and the job file a retry needs both exist before the task starts.
core::Result<StartedGeneration> start_background_report_generation(const App& app, GenerationRequest r) {
  // These names bind to the fields by position, not by name. A field moved in GenerationRequest
  // must move here too: swapping neighbours of one type, such as system_prompt and user_prompt, on
  // one side alone would compile and exchange their values. The names refer into r, so the
  // assignments and moves below change r itself.
  auto& [title, report_type, patient_name, episode_name, specialty, vault_path, id, report_date, author_specialty,
         author_name, recording_filename, display_filename, appointment_datetime, case_details, provider, model,
         api_key, max_tokens, temperature, system_prompt, user_prompt, thinking, effort, extended_context, endpoint,
         prompt_id, original_patient_name, original_company_name, session_documents, model_profile_name] = r;
  // The name checks, those of the documents included, come before ensure_vault_dir, so a refused
  // request creates neither a directory nor a report.
  MV_TRY_VOID(core::validate_path_segment(patient_name, "Patient name"));
  MV_TRY_VOID(core::validate_path_segment(episode_name, "Episode name"));
  if (specialty) {
    MV_TRY_VOID(core::validate_path_segment(*specialty, "Specialty name"));
  }
  display_filename = non_blank(std::move(display_filename));
  MV_TRY_VOID(check_file_name_part(report_type));
  if (display_filename) {
    MV_TRY_VOID(check_file_name_part(*display_filename));
  }
  std::vector<SessionDocPayload> docs =
      session_documents ? std::move(*session_documents) : std::vector<SessionDocPayload>{};
  // One bad document refuses the whole start, before the report exists. A blank display name is
  // let through, as for the report itself.
  for (const auto& d : docs) {
    MV_TRY_VOID(check_file_name_part(d.report_type));
    if (!reports::is_blank(d.display_filename)) {
      MV_TRY_VOID(check_file_name_part(d.display_filename));
    }
  }
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  MV_TRY_VOID(reports::ensure_vault_dir(root));
  Target t{root, specialty ? *specialty : specialties::primary_specialty_name(root)};

  const std::string label = jobs::model_profile_label(model_profile_name, provider, model);
  // Read once, so that the fallback id and both time stamps agree: at 1700000000 the id is
  // "report_1700000000", and created_at and updated_at hold the same number.
  const std::uint64_t now = core::unix_seconds_now();
  // Blank optional fields are cleared before they are copied, so the report, and for the
  // appointment time the job as well, gets either real text or nothing.
  author_specialty = non_blank(std::move(author_specialty));
  author_name = non_blank(std::move(author_name));
  recording_filename = non_blank(std::move(recording_filename));
  appointment_datetime = non_blank(std::move(appointment_datetime));
  case_details = non_blank(std::move(case_details));

  reports::NewReport report;
  report.id = id ? *id : "report_" + std::to_string(now);
  report.report_type = report_type;
  report.title = title;
  report.patient = patient_name;
  report.specialty = t.specialty;
  report.episode = episode_name;
  report.report_date = report_date;
  report.author_specialty = author_specialty;
  report.author_name = author_name;
  report.recording = recording_filename;
  report.display_filename = display_filename;
  report.appointment_datetime = appointment_datetime;
  report.case_details = case_details;
  report.status = reports::ReportStatus::Generating;
  report.created_at = now;
  report.updated_at = now;
  // create_report_file settles the name and hands it back. The path, the job, the job key, the
  // event and the reply all use this name, not display_filename.
  auto filename = MV_TRY(reports::create_report_file(t.root, report));
  const fs::path report_path = report_path_of(t, patient_name, episode_name, filename);

  // The job is what a retry reads back. A request field that the task depends on has to be copied
  // here, because a retry is given only the report's place and the credentials.
  StoredJob job;
  job.patient = patient_name;
  job.specialty = t.specialty;
  job.episode = episode_name;
  job.filename = filename;
  // Kept as the caller gave it, possibly absent; the resolved root goes to the task as its own
  // argument.
  job.vault_path = vault_path;
  job.payload.provider = provider;
  job.payload.model = model;
  job.payload.api_key = api_key;
  job.payload.max_tokens = max_tokens;
  job.payload.temperature = temperature;
  job.payload.system_prompt = system_prompt;
  job.payload.user_prompt = user_prompt;
  job.payload.thinking = thinking;
  job.payload.effort = effort;
  job.payload.extended_context = extended_context;
  job.payload.endpoint = endpoint;
  job.payload.prompt_id = prompt_id;
  job.original_patient_name = original_patient_name;
  job.original_company_name = original_company_name;
  job.report_date = report_date;
  job.appointment_datetime = appointment_datetime;
  job.session_documents = std::move(docs);
  job.model_profile = label;

  // The report file already exists, so a failed write has to be recorded in it as well as
  // returned. The result of that status update is dropped, and the caller gets the write error,
  // which is the first cause.
  if (auto ok = jobs::write_job_sidecar(report_path, job); !ok) {
    // Without a job file the report could never be retried: it fails at once instead of
    // reading "generating" with no task behind it.
    (void)reports::update_report_status(t.root, patient_name, t.specialty, episode_name, filename,
                                        reports::ReportStatus::Failed, core::describe_error(ok.error()), std::nullopt,
                                        std::nullopt);
    return core::fail(std::move(ok.error()));
  }
  // A flag left by a cancel of an earlier report of the same name must not discard this job.
  (void)jobs::take_generation_cancelled(app,
                                        jobs::generation_job_key(patient_name, t.specialty, episode_name, filename));
  jobs::emit_report_generation_updated(app, patient_name, t.specialty, episode_name, filename);
  // job is moved away here, so the reply below is built from the local names.
  jobs::spawn_generation_job(app, t.root, report_path, std::move(job));
  return StartedGeneration{patient_name, t.specialty, episode_name, filename};
}

core::Status cancel_background_report_generation(const App& app, std::string patient, std::string episode,
                                                 OptString specialty, std::string filename, OptString vault_path) {
  auto t = MV_TRY(prologue(patient, episode, &filename, specialty, vault_path));
  // The flag is set before the status is written, since MV_TRY leaves on a failed update: in the
  // other order such a failure would return with no cancel flagged.
  jobs::mark_generation_cancelled(app, jobs::generation_job_key(patient, t.specialty, episode, filename));
  auto updated = MV_TRY(reports::update_report_status(t.root, patient, t.specialty, episode, filename,
                                                      reports::ReportStatus::Failed, std::string("Cancelled by user"),
                                                      std::nullopt, std::nullopt));
  // The update can succeed as a call and still meet front matter that cannot be parsed. The report
  // is then not marked as cancelled, so the caller gets an error and no event is sent.
  if (auto ok = reports::frontmatter_unparseable_error(
          updated, "Generation stopped, but the report could not be marked as cancelled");
      !ok) {
    return core::fail(std::move(ok.error()));
  }
  jobs::emit_report_generation_updated(app, patient, t.specialty, episode, filename);
  return {};
}

// Puts the provider's key from the page's credentials into the job; true when the job file
// itself held a key (and must be written again without it).
core::Result<bool> fill_retry_api_key(StoredJob& job,
                                      const std::optional<std::map<std::string, std::string>>& credentials) {
  const std::string provider = job.payload.provider;
  const bool ollama = jobs::is_ollama(provider);
  // Settled before the key is replaced below, as it tells what the file held. File key A and page
  // key B give a job with B and the answer true; no file key and page key B give B and false.
  // Ollama answers false, as its field holds an address.
  const bool held_key = !ollama && !reports::is_blank(job.payload.api_key);
  if (credentials && !credentials->empty()) {
    auto it = credentials->find(provider);
    // The provider is looked up as spelled, then in lower case, so a job that says "Groq" finds
    // the entry "groq".
    if (it == credentials->end()) it = credentials->find(core::to_lower(provider));
    // A missing or blank entry leaves the job's own value in place, so the check below fails only
    // when neither side has a key.
    if (it != credentials->end() && !reports::is_blank(it->second)) job.payload.api_key = it->second;
  }
  if (!ollama && reports::is_blank(job.payload.api_key)) {
    return core::fail(core::MavrelError::config("Cannot retry: no API key for " + provider +
                                                ". Add it in Settings \u2192 API Keys and try again."));
  }
  return held_key;
}

// The address of the cloud model proxy in the current settings: the one the cloud credential
// names (the stored proxy base, else the program's own), as the page's cloud profile has it.
std::string current_cloud_endpoint(lib::ManagedState& state) {
  // Starts from the configured proxy. A failed read, a missing entry and an empty one all leave it
  // in place, so this function has no error to report.
  std::string proxy = state.get<llm::ServiceAddresses>().cloud_proxy;
  if (auto base = cloud::cloud_store_read(state, cloud::kEntryProxyBase); base && *base && !(*base)->empty())
    proxy = **base;
  return std::string(llm::trim_trailing_slashes(proxy)) + "/v1";
}

// A key goes only to its provider's address in the current settings, never to one read from
// the job file: the cloud job is sent to the current proxy, an Ollama job to the address the
// page's settings hold (its "key", already put in by fill_retry_api_key). A different address
// in the job file is replaced; the answer says so, for the job's status.
std::optional<std::string> use_current_address(lib::ManagedState& state, StoredJob& job,
                                               const std::string& stored_ollama_address) {
  const std::string provider = core::to_lower(job.payload.provider);
  if (provider == "mavrel-cloud") {
    const std::string current = current_cloud_endpoint(state);
    const std::string stored = job.payload.endpoint.value_or("");
    // Set even when the two differ only in trailing slashes, which the next line ignores: an
    // address ending in "/v1/" equals the same one ending in "/v1" and gives no note.
    job.payload.endpoint = current;
    if (llm::trim_trailing_slashes(stored) == llm::trim_trailing_slashes(current)) return std::nullopt;
    return "Retried with the current Mavrel Cloud address " + current + "; the job named another address (" + stored +
           "), which was not used.";
  }
  // For Ollama the key field already holds the address in use, so nothing is replaced here; the
  // comparison with the job file's earlier value just decides whether the status gets a note.
  if (jobs::is_ollama(job.payload.provider) &&
      llm::trim_trailing_slashes(stored_ollama_address) != llm::trim_trailing_slashes(job.payload.api_key)) {
    return "Retried with the current Ollama address " + job.payload.api_key + "; the job named another address (" +
           stored_ollama_address + "), which was not used.";
  }
  return std::nullopt;
}

// Runs a stored job again on its existing report: claim it, read the job file, refresh key,
// address and names, set the status back to generating, then spawn. A failure in a checked step
// returns early, so no task is started for it.
core::Status retry_background_report_generation(const App& app, std::string patient, std::string episode,
                                                OptString specialty, std::string filename, OptString vault_path,
                                                std::optional<std::map<std::string, std::string>> credentials) {
  auto t = MV_TRY(prologue(patient, episode, &filename, specialty, vault_path));
  // Built from the settled specialty, as in start and cancel, so a call that omits the specialty
  // and one that names the same one share a key.
  const std::string key = jobs::generation_job_key(patient, t.specialty, episode, filename);
  // One task per report: a retry while one runs would write the report twice and dispatch
  // every follow-up document twice.
  jobs::RunningClaim claim = jobs::claim_running_exclusive(app, t.root, key);
  // The claim is taken before the job file is read and is moved into the task at the end, so it
  // spans the whole preparation.
  if (!claim) return core::fail(core::MavrelError::validation(kAlreadyRunning));

  const fs::path report_path = report_path_of(t, patient, episode, filename);
  auto job = jobs::read_job_sidecar(report_path);
  if (!job) return core::fail(core::MavrelError::file_not_found(kNoPayload));
  // Copied now because fill_retry_api_key may overwrite this field. For Ollama it holds the
  // address, which use_current_address needs for its comparison.
  const std::string stored_address = job->payload.api_key;
  auto held_key = MV_TRY(fill_retry_api_key(*job, credentials));
  const std::optional<std::string> address_note = use_current_address(app.state(), *job, stored_address);
  // The task writes where the retry points; names stored before a move or rename would send
  // it to a report that is no longer there.
  job->patient = patient;
  job->specialty = t.specialty;
  job->episode = episode;
  job->filename = filename;
  // Written again when the file held a key or named another address. A failure is ignored, as the
  // task gets the job from memory.
  if (held_key || address_note) (void)jobs::write_job_sidecar(report_path, *job);
  (void)jobs::take_generation_cancelled(app, key);
  auto updated = MV_TRY(reports::update_report_status(t.root, patient, t.specialty, episode, filename,
                                                      reports::ReportStatus::Generating, address_note, std::nullopt,
                                                      std::nullopt));
  // The task is not started when the status could not be set, as the report would not show that it
  // is being generated.
  if (auto ok = reports::frontmatter_unparseable_error(updated, "Cannot retry this generation"); !ok) {
    return core::fail(std::move(ok.error()));
  }
  jobs::emit_report_generation_updated(app, job->patient, job->specialty, job->episode, job->filename);
  jobs::spawn_generation_job(app, t.root, report_path, std::move(*job), std::move(claim));
  return {};
}

core::Result<jobs::OrphanCleanupReport> cleanup_orphan_generations(const App& app, OptString vault_path) {
  // Resolves the root but, unlike prologue, does not call ensure_vault_dir on it.
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  return jobs::cleanup_orphan_generations(app, root);
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> background_report_commands() {
  using lib::arg;
  using lib::command;
  using lib::member;
  using lib::Mode;
  using R = GenerationRequest;
  using Creds = std::optional<std::map<std::string, std::string>>;
  // The strings are the names by which callers address the commands and their arguments. In the
  // group each name is tied to its field by a member pointer, so the order there is free. The arg
  // lists follow the handler's parameters after app by position: exchanging "patient" and
  // "episode", both strings, would compile and swap their values.
  return {
      command(
          "start_background_report_generation", Mode::Task, &start_background_report_generation,
          lib::group(
              member("title", &R::title), member("reportType", &R::report_type),
              member("patientName", &R::patient_name), member("episodeName", &R::episode_name),
              member("specialty", &R::specialty), member("vaultPath", &R::vault_path), member("id", &R::id),
              member("reportDate", &R::report_date), member("authorSpecialty", &R::author_specialty),
              member("authorName", &R::author_name), member("recordingFilename", &R::recording_filename),
              member("displayFilename", &R::display_filename), member("appointmentDatetime", &R::appointment_datetime),
              member("caseDetails", &R::case_details), member("provider", &R::provider), member("model", &R::model),
              member("apiKey", &R::api_key), member("maxTokens", &R::max_tokens),
              member("temperature", &R::temperature), member("systemPrompt", &R::system_prompt),
              member("userPrompt", &R::user_prompt), member("thinking", &R::thinking), member("effort", &R::effort),
              member("extendedContext", &R::extended_context), member("endpoint", &R::endpoint),
              member("promptId", &R::prompt_id), member("originalPatientName", &R::original_patient_name),
              member("originalCompanyName", &R::original_company_name),
              member("sessionDocuments", &R::session_documents), member("modelProfileName", &R::model_profile_name))),
      command("cancel_background_report_generation", Mode::Task, &cancel_background_report_generation,
              arg<std::string>("patient"), arg<std::string>("episode"), arg<OptString>("specialty"),
              arg<std::string>("filename"), arg<OptString>("vaultPath")),
      command("retry_background_report_generation", Mode::Task, &retry_background_report_generation,
              arg<std::string>("patient"), arg<std::string>("episode"), arg<OptString>("specialty"),
              arg<std::string>("filename"), arg<OptString>("vaultPath"), arg<Creds>("credentials")),
      command("cleanup_orphan_generations", Mode::Task, &cleanup_orphan_generations, arg<OptString>("vaultPath")),
  };
}

}  // namespace mv::commands
