/*
 * Tracks which report jobs were cancelled and which have a task at work. claim_running and
 * claim_running_exclusive build a key, count it and return a RunningClaim, whose release leads
 * back to remove_running. Cancel flags use the plain job key and running counts the key from
 * running_job_key, so the two are not interchangeable.
 */
#include "modules/jobs/job_registry.h"

#include <system_error>

#include "lib/app.h"

namespace fs = std::filesystem;

namespace mv::jobs {

void GenerationJobs::mark_cancelled(const std::string& job_key) {
  std::lock_guard lock(mu_);
  cancelled_.insert(job_key);
}

// Test and removal share one lock, so a flag is consumed by one caller; marking twice before that
// still leaves one flag.
bool GenerationJobs::take_cancelled(const std::string& job_key) {
  std::lock_guard lock(mu_);
  return cancelled_.erase(job_key) > 0;
}

void GenerationJobs::add_running(const std::string& running_key) {
  std::lock_guard lock(mu_);
  ++running_[running_key];
}

// Looking and inserting under one lock keeps two callers from both winning, which is_running
// followed by add_running would allow.
bool GenerationJobs::try_add_running(const std::string& running_key) {
  std::lock_guard lock(mu_);
  auto [it, inserted] = running_.try_emplace(running_key, 1u);
  return inserted;
}

void GenerationJobs::remove_running(const std::string& running_key) {
  std::lock_guard lock(mu_);
  auto it = running_.find(running_key);
  if (it == running_.end()) return;
  // An entry at zero must go, because is_running and try_add_running test for presence, not for
  // the count.
  if (--it->second == 0) running_.erase(it);
}

bool GenerationJobs::is_running(const std::string& running_key) const {
  std::lock_guard lock(mu_);
  return running_.contains(running_key);
}

GenerationJobs& generation_jobs(const lib::App& app) { return app.state().get<GenerationJobs>(); }

void mark_generation_cancelled(const lib::App& app, const std::string& job_key) {
  generation_jobs(app).mark_cancelled(job_key);
}

bool take_generation_cancelled(const lib::App& app, const std::string& job_key) {
  return generation_jobs(app).take_cancelled(job_key);
}

std::string running_job_key(const fs::path& vault_root, std::string_view job_key) {
  std::error_code ec;
  // Resolves links and dots in the part of the path that exists, so different spellings of one
  // vault give one key.
  fs::path abs = fs::weakly_canonical(fs::absolute(vault_root, ec), ec);
  if (ec) abs = fs::absolute(vault_root, ec);
  std::string root = abs.lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root + '\n' + std::string(job_key);
}

// The claim keeps a plain pointer to the registry, which must outlive it.
RunningClaim claim_running(const lib::App& app, const fs::path& vault_root, std::string_view job_key) {
  auto& jobs = generation_jobs(app);
  std::string key = running_job_key(vault_root, job_key);
  jobs.add_running(key);
  return RunningClaim(&jobs, std::move(key));
}

RunningClaim claim_running_exclusive(const lib::App& app, const fs::path& vault_root, std::string_view job_key) {
  auto& jobs = generation_jobs(app);
  std::string key = running_job_key(vault_root, job_key);
  if (!jobs.try_add_running(key)) return {};
  return RunningClaim(&jobs, std::move(key));
}

}  // namespace mv::jobs
