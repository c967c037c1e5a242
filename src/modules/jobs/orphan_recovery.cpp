#include "modules/jobs/orphan_recovery.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_node.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "lib/app.h"
#include "lib/runtime.h"
#include "modules/jobs/generation_task.h"
#include "modules/jobs/job_registry.h"
#include "modules/jobs/stored_job.h"
#include "modules/library/settings_store.h"
#include "modules/reports/layout.h"
#include "modules/reports/report_frontmatter.h"
#include "modules/reports/report_rewrite.h"

namespace fs = std::filesystem;

namespace mv::jobs {

const core::Record<OrphanCleanupReport>& OrphanCleanupReport::record_spec() {
  static const auto spec = core::Record<OrphanCleanupReport>("OrphanCleanupReport")
                               .field("recovered", &OrphanCleanupReport::recovered)
                               .field("redactedKeys", &OrphanCleanupReport::redacted_keys)
                               .field("failedRedactions", &OrphanCleanupReport::failed_redactions);
  return spec;
}

namespace {

constexpr unsigned kMaxDepth = 6;

bool is_job_file_name(std::string_view name) {
  constexpr std::string_view kSuffix = ".job.json";
  return name.size() >= 9 && name.front() == '.' && name.ends_with(kSuffix) && core::is_valid_utf8(name);
}

void count_failed(ScrubTally& tally, const std::string& name) {
  ++tally.failed;
  std::cerr << "[background-report] could NOT remove the stored API key from " << name
            << " \u2014 the credential is still on disk.\n";
}

// Blanks the key of one job file; false when it is counted failed.
bool scrub_file(const fs::path& path, const std::string& name, unsigned depth, ScrubTally& tally) {
  auto failed = [&] {
    count_failed(tally, name);
    return false;
  };
  auto bytes = core::read_file_bytes(path);
  if (!bytes) return failed();
  // A file that does not read (nested deeper than any job file, say) is left as it is.
  auto parsed = core::parse_json_text(core::without_bom(*bytes));
  if (!parsed) return failed();
  nlohmann::json& doc = *parsed;
  if (!doc.is_object()) return true;
  auto payload = doc.find("payload");
  if (payload == doc.end() || !payload->is_object()) return true;
  if (auto provider = payload->find("provider");
      provider != payload->end() && provider->is_string() && is_ollama(provider->get_ref<const std::string&>())) {
    return true;
  }
  auto key = payload->find("api_key");
  if (key == payload->end() || !key->is_string() || key->get_ref<const std::string&>().empty()) return true;
  *key = "";
  std::string text;
  try {
    text = doc.dump(2);
  } catch (const nlohmann::json::exception&) {
    return failed();
  }
  // The walk's start folder is the vault root at depth 0, so the vault is that many folders up.
  fs::path vault = path.parent_path();
  for (unsigned i = 0; i < depth; ++i) vault = vault.parent_path();
  if (!rewrite_job_sidecar(vault, path, text)) return failed();
  ++tally.redacted;
  return true;
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// Lists the folder (depth below the start folder) and its sub-folders down to six levels below
// the start, links to folders followed, and adds every job file to `out`, entries of a folder
// in byte order of their names. Only the names of the entries are looked at (a link, or an
// entry of unknown kind, is asked whether it is a folder): no other file is opened.
void collect_job_files(const fs::path& folder, unsigned depth, std::vector<JobFile>& out) {
  if (depth > kMaxDepth) return;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return;
  struct Entry {
    std::string name;
    bool folder;
  };
  std::vector<Entry> entries;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    bool is_folder = e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st {};
      is_folder = ::stat((folder / e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (!is_folder && !is_job_file_name(name)) continue;
    entries.push_back({std::string(name), is_folder});
  }
  dir.reset();
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  for (auto& e : entries) {
    if (e.folder)
      collect_job_files(folder / e.name, depth + 1, out);
    else
      out.push_back({folder / e.name, std::move(e.name), depth});
  }
}

// The report a job file belongs to: the job file of "<stem>.md" is ".<stem>.job.json" in the
// same Reports folder of an episode (four levels below the vault).
struct ReportOfJob {
  std::string patient, specialty, episode, filename;
};
std::optional<ReportOfJob> report_of_job(const JobFile& job) {
  if (job.depth != 4) return std::nullopt;
  const fs::path reports_folder = job.path.parent_path();
  const std::string folder_name = reports_folder.filename().string();
  if (folder_name != reports::kReportFolders[0] && folder_name != reports::kReportFolders[1]) return std::nullopt;
  const fs::path episode = reports_folder.parent_path();
  const fs::path specialty = episode.parent_path();
  const fs::path patient = specialty.parent_path();
  constexpr std::size_t kSuffix = std::string_view(".job.json").size();
  std::string filename = job.name.substr(1, job.name.size() - 1 - kSuffix) + ".md";
  return ReportOfJob{patient.filename().string(), specialty.filename().string(), episode.filename().string(),
                     std::move(filename)};
}

// Marks failed the report of each job file that still reads "generating" and has no running
// task; the job files whose report could not be marked go to `failed` when given.
std::uint32_t mark_reports_of_jobs(const fs::path& vault_root, const std::vector<JobFile>& jobs,
                                   const RunningCheck& running, std::vector<JobFile>* failed,
                                   const lib::App* announce = nullptr) {
  std::uint32_t count = 0;
  for (const auto& job : jobs) {
    auto report = report_of_job(job);
    if (!report) continue;
    const fs::path path = job.path.parent_path() / report->filename;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) continue;
    if (reports::parse_report_frontmatter(path).status != reports::ReportStatus::Generating) continue;
    if (running && running(generation_job_key(report->patient, report->specialty, report->episode, report->filename))) {
      continue;  // its task is still at work: not interrupted
    }
    auto updated = reports::update_report_status(vault_root, report->patient, report->specialty, report->episode,
                                                 report->filename, reports::ReportStatus::Failed,
                                                 std::string(kInterruptedText), std::nullopt, std::nullopt);
    if (!updated) {
      std::cerr << "mark_orphan_generations_failed: could not recover " << report->filename << ": "
                << core::describe_error(updated.error()) << "\n";
      if (failed) failed->push_back(job);
      continue;
    }
    if (*updated) continue;
    ++count;
    if (announce)
      emit_report_generation_updated(*announce, report->patient, report->specialty, report->episode, report->filename);
  }
  return count;
}

void log_redacted(const ScrubTally& tally) {
  if (tally.redacted != 0) {
    std::cerr << "[background-report] removed a stored API key from " << tally.redacted
              << " job sidecar(s) in the vault.\n";
  }
}

// The recovery of the start: job files found in one walk, their keys blanked, their reports
// marked; what failed is kept for the page's first call of the same vault.
StartupOutcome recover_at_startup(const lib::App& app, const fs::path& root) {
  StartupOutcome out;
  std::vector<JobFile> jobs;
  collect_job_files(root, 0, jobs);
  ScrubTally tally;
  for (const auto& job : jobs)
    if (!scrub_file(job.path, job.name, job.depth, tally)) out.failed_jobs.push_back(job);
  log_redacted(tally);
  if (!reports::ensure_vault_dir(root)) return out;
  (void)mark_reports_of_jobs(root, jobs, running_check(app, root), &out.failed_reports, &app);
  return out;
}

bool exists_at(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec)) || fs::exists(p, ec);
}

std::optional<fs::path> default_vault_root() {
  auto data = core::app_data_dir();
  if (!data) return std::nullopt;
  fs::path root = *data / "reports";
  if (!exists_at(root)) return std::nullopt;
  return root;
}

}  // namespace

std::vector<JobFile> find_job_files(const fs::path& folder, unsigned depth) {
  std::vector<JobFile> out;
  collect_job_files(folder, depth, out);
  return out;
}

void scrub_job_sidecar_keys(const fs::path& folder, unsigned depth, ScrubTally& tally) {
  for (const auto& job : find_job_files(folder, depth)) (void)scrub_file(job.path, job.name, job.depth, tally);
}

core::Result<std::uint32_t> mark_orphan_generations_failed(const fs::path& vault_root, const RunningCheck& running) {
  return mark_reports_of_jobs(vault_root, find_job_files(vault_root, 0), running, nullptr);
}

RunningCheck running_check(const lib::App& app, const fs::path& vault_root) {
  GenerationJobs* jobs = &generation_jobs(app);
  return
      [jobs, vault_root](const std::string& job_key) { return jobs->is_running(running_job_key(vault_root, job_key)); };
}

void StartupRecovery::expect(const fs::path& root) {
  std::lock_guard lock(mu_);
  if (phase_ != Phase::None) return;
  key_ = running_job_key(root, "");
  phase_ = Phase::Expected;
}

bool StartupRecovery::claim(const fs::path& root) {
  std::lock_guard lock(mu_);
  const std::string key = running_job_key(root, "");
  if (phase_ == Phase::None) key_ = key;
  if (key != key_ || (phase_ != Phase::None && phase_ != Phase::Expected)) return false;
  phase_ = Phase::Running;
  return true;
}

void StartupRecovery::finish(StartupOutcome outcome) {
  std::lock_guard lock(mu_);
  outcome_ = std::move(outcome);
  phase_ = Phase::Done;
  cv_.notify_all();
}

void StartupRecovery::run_here(std::unique_lock<std::mutex>& lock, const lib::App& app, const fs::path& root) {
  phase_ = Phase::Running;
  lock.unlock();
  StartupOutcome outcome = recover_at_startup(app, root);
  lock.lock();
  outcome_ = std::move(outcome);
  phase_ = Phase::Done;
  cv_.notify_all();
}

std::optional<StartupOutcome> StartupRecovery::take(const lib::App& app, const fs::path& root) {
  std::unique_lock lock(mu_);
  if (phase_ == Phase::None || phase_ == Phase::Taken || running_job_key(root, "") != key_) return std::nullopt;
  if (phase_ == Phase::Expected) {
    // The page asks before the start-up task began: the call does the start-up's work itself.
    run_here(lock, app, root);
  } else if (phase_ == Phase::Running) {
    lib::Runtime::Wait wait;  // on another task's walk: no worker held meanwhile
    cv_.wait(lock, [&] { return phase_ == Phase::Done; });
  }
  phase_ = Phase::Taken;
  return std::move(outcome_);
}

void StartupRecovery::settle(const lib::App& app, const fs::path& root) {
  std::unique_lock lock(mu_);
  if (phase_ == Phase::None || running_job_key(root, "") != key_) return;
  if (phase_ == Phase::Expected) {
    run_here(lock, app, root);
  } else if (phase_ == Phase::Running) {
    lib::Runtime::Wait wait;
    cv_.wait(lock, [&] { return phase_ == Phase::Done || phase_ == Phase::Taken; });
  }
}

bool StartupRecovery::covers(const fs::path& root) {
  std::lock_guard lock(mu_);
  return phase_ != Phase::None && running_job_key(root, "") == key_;
}

StartupRecovery& startup_recovery(const lib::App& app) { return app.state().get<StartupRecovery>(); }

void recover_listed_reports(const lib::App& app, const fs::path& root, std::vector<reports::InProgressReport>& items) {
  auto default_root = default_vault_root();
  if (!default_root || running_job_key(*default_root, "") != running_job_key(root, "")) return;
  StartupRecovery& recovery = startup_recovery(app);
  const RunningCheck running = running_check(app, root);
  for (auto& item : items) {
    if (item.status != reports::ReportStatus::Generating) continue;
    const fs::path episode = root / item.patient / item.specialty / item.episode;
    struct stat st {};
    bool found = false;
    for (const auto& folder : reports::kReportFolders) {
      if (::stat((episode / folder / item.filename).c_str(), &st) == 0) {
        found = true;
        break;
      }
    }
    if (!found) continue;
    const auto written =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    // Written in this run: its generation is being started or retried now.
    if (written >= recovery.started()) continue;
    if (running(generation_job_key(item.patient, item.specialty, item.episode, item.filename))) continue;
    auto updated = reports::update_report_status(root, item.patient, item.specialty, item.episode, item.filename,
                                                 reports::ReportStatus::Failed, std::string(kInterruptedText),
                                                 std::nullopt, std::nullopt);
    if (!updated) {
      std::cerr << "mark_orphan_generations_failed: could not recover " << item.filename << ": "
                << core::describe_error(updated.error()) << "\n";
      continue;
    }
    if (*updated) continue;  // its front matter does not parse: left as it was
    item.status = reports::ReportStatus::Failed;
    item.error = std::string(kInterruptedText);
    emit_report_generation_updated(app, item.patient, item.specialty, item.episode, item.filename);
  }
}

void expect_startup_recovery(const lib::App& app) {
  if (auto root = default_vault_root()) startup_recovery(app).expect(*root);
}

void cleanup_orphan_generations_at_startup(const lib::App& app) {
  auto root = default_vault_root();
  if (!root) return;
  StartupRecovery& recovery = startup_recovery(app);
  if (!recovery.claim(*root)) return;  // the page's first call of this vault did it
  recovery.finish(recover_at_startup(app, *root));
}

core::Result<OrphanCleanupReport> cleanup_orphan_generations(const lib::App& app, const fs::path& vault_root) {
  OrphanCleanupReport out;
  std::error_code ec;
  if (!fs::exists(vault_root, ec) && !fs::is_symlink(vault_root, ec)) return out;
  // The first call of the vault the start-up recovery walked finds its work done: only what
  // failed then is tried again, as a second walk would have tried it.
  std::optional<StartupOutcome> done = startup_recovery(app).take(app, vault_root);
  std::vector<JobFile> jobs = done ? std::move(done->failed_jobs) : find_job_files(vault_root, 0);
  ScrubTally tally;
  for (const auto& job : jobs) (void)scrub_file(job.path, job.name, job.depth, tally);
  auto settings = library::redact_settings_api_keys(vault_root);
  if (!settings) {
    ++tally.failed;
  } else if (*settings == 1) {
    ++tally.redacted;
  }
  log_redacted(tally);
  MV_TRY_VOID(reports::ensure_vault_dir(vault_root));
  if (done) jobs = std::move(done->failed_reports);
  out.recovered = mark_reports_of_jobs(vault_root, jobs, running_check(app, vault_root), nullptr, &app);
  out.redacted_keys = tally.redacted;
  out.failed_redactions = tally.failed;
  return out;
}

}  // namespace mv::jobs
