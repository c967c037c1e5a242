#include "modules/jobs/orphan_recovery.h"

#include <algorithm>
#include <iostream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_node.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/jobs/job_registry.h"
#include "modules/jobs/stored_job.h"
#include "modules/library/settings_store.h"
#include "modules/reports/in_progress.h"
#include "modules/reports/layout.h"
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

bool is_job_file_name(const std::string& name) {
  constexpr std::string_view kSuffix = ".job.json";
  return core::is_valid_utf8(name) && name.size() >= 9 && name.front() == '.' &&
         name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

void count_failed(ScrubTally& tally, const std::string& name) {
  ++tally.failed;
  std::cerr << "[background-report] could NOT remove the stored API key from " << name
            << " \u2014 the credential is still on disk.\n";
}

void scrub_file(const fs::path& path, const std::string& name, ScrubTally& tally) {
  auto bytes = core::read_file_bytes(path);
  if (!bytes) return count_failed(tally, name);
  // A file that does not read (nested deeper than any job file, say) is left as it is.
  auto parsed = core::parse_json_text(core::without_bom(*bytes));
  if (!parsed) return count_failed(tally, name);
  nlohmann::json& doc = *parsed;
  if (!doc.is_object()) return;
  auto payload = doc.find("payload");
  if (payload == doc.end() || !payload->is_object()) return;
  if (auto provider = payload->find("provider");
      provider != payload->end() && provider->is_string() && is_ollama(provider->get_ref<const std::string&>())) {
    return;
  }
  auto key = payload->find("api_key");
  if (key == payload->end() || !key->is_string() || key->get_ref<const std::string&>().empty()) return;
  *key = "";
  std::string text;
  try {
    text = doc.dump(2);
  } catch (const nlohmann::json::exception&) {
    return count_failed(tally, name);
  }
  if (!rewrite_job_sidecar(path, text)) return count_failed(tally, name);
  ++tally.redacted;
}

}  // namespace

void scrub_job_sidecar_keys(const fs::path& folder, unsigned depth, ScrubTally& tally) {
  if (depth > kMaxDepth) return;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    entries.push_back(*it);
  }
  // Names in byte order, so that every run visits the files alike.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
  for (const auto& entry : entries) {
    std::error_code dir_ec;
    if (entry.is_directory(dir_ec)) {  // links followed; the depth bound ends loops
      scrub_job_sidecar_keys(entry.path(), depth + 1, tally);
      continue;
    }
    const std::string name = entry.path().filename().string();
    if (!is_job_file_name(name)) continue;
    scrub_file(entry.path(), name, tally);
  }
}

core::Result<std::uint32_t> mark_orphan_generations_failed(const fs::path& vault_root, const RunningCheck& running) {
  std::uint32_t count = 0;
  for (const auto& report : reports::scan_unreleased_reports(vault_root)) {
    if (report.status != reports::ReportStatus::Generating) continue;
    if (running && running(generation_job_key(report.patient, report.specialty, report.episode, report.filename))) {
      continue;  // its task is still at work: not interrupted
    }
    auto updated = reports::update_report_status(vault_root, report.patient, report.specialty, report.episode,
                                                 report.filename, reports::ReportStatus::Failed,
                                                 std::string(kInterruptedText), std::nullopt, std::nullopt);
    if (!updated) {
      std::cerr << "mark_orphan_generations_failed: could not recover " << report.filename << ": "
                << core::describe_error(updated.error()) << "\n";
      continue;
    }
    if (!*updated) ++count;
  }
  return count;
}

RunningCheck running_check(const lib::App& app, const fs::path& vault_root) {
  GenerationJobs* jobs = &generation_jobs(app);
  return
      [jobs, vault_root](const std::string& job_key) { return jobs->is_running(running_job_key(vault_root, job_key)); };
}

void cleanup_orphan_generations_at_startup(const lib::App& app) {
  auto data = core::app_data_dir();
  if (!data) return;
  const fs::path root = *data / "reports";
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec)) && !fs::exists(root, ec)) return;
  ScrubTally tally;
  scrub_job_sidecar_keys(root, 0, tally);
  if (tally.redacted != 0) {
    std::cerr << "[background-report] removed a stored API key from " << tally.redacted
              << " job sidecar(s) in the vault.\n";
  }
  if (!reports::ensure_vault_dir(root)) return;
  (void)mark_orphan_generations_failed(root, running_check(app, root));
}

core::Result<OrphanCleanupReport> cleanup_orphan_generations(const lib::App& app, const fs::path& vault_root) {
  OrphanCleanupReport out;
  std::error_code ec;
  if (!fs::exists(vault_root, ec) && !fs::is_symlink(vault_root, ec)) return out;
  ScrubTally tally;
  scrub_job_sidecar_keys(vault_root, 0, tally);
  auto settings = library::redact_settings_api_keys(vault_root);
  if (!settings) {
    ++tally.failed;
  } else if (*settings == 1) {
    ++tally.redacted;
  }
  if (tally.redacted != 0) {
    std::cerr << "[background-report] removed a stored API key from " << tally.redacted
              << " job sidecar(s) in the vault.\n";
  }
  MV_TRY_VOID(reports::ensure_vault_dir(vault_root));
  auto recovered = MV_TRY(mark_orphan_generations_failed(vault_root, running_check(app, vault_root)));
  out.recovered = recovered;
  out.redacted_keys = tally.redacted;
  out.failed_redactions = tally.failed;
  return out;
}

}  // namespace mv::jobs
