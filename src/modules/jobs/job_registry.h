#pragma once

// The process-wide state of background report jobs, kept in the application's managed state:
// the cancel flags (by job key) and the jobs whose task is running now (by vault and job key).
// Each operation holds the one mutex for a single look-up, insertion or removal.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace mv::lib {
class App;
}

namespace mv::jobs {

class GenerationJobs {
 public:
  void mark_cancelled(const std::string& job_key);
  // Removes the flag; true when it was there.
  bool take_cancelled(const std::string& job_key);

  // Counts one more running task for the key.
  void add_running(const std::string& running_key);
  // Counts one running task for the key when none is running; false when one already is.
  bool try_add_running(const std::string& running_key);
  void remove_running(const std::string& running_key);
  bool is_running(const std::string& running_key) const;

 private:
  mutable std::mutex mu_;
  std::unordered_set<std::string> cancelled_;
  std::unordered_map<std::string, unsigned> running_;
};

GenerationJobs& generation_jobs(const lib::App& app);

void mark_generation_cancelled(const lib::App& app, const std::string& job_key);
bool take_generation_cancelled(const lib::App& app, const std::string& job_key);

// The key of a running job: the vault root in absolute form and the job key, so that equal
// names in two vaults stay apart.
std::string running_job_key(const std::filesystem::path& vault_root, std::string_view job_key);

// One running task counted in the registry; the count is given back when the claim goes.
class RunningClaim {
 public:
  RunningClaim() = default;
  RunningClaim(GenerationJobs* jobs, std::string key) : jobs_(jobs), key_(std::move(key)) {}
  RunningClaim(RunningClaim&& o) noexcept : jobs_(std::exchange(o.jobs_, nullptr)), key_(std::move(o.key_)) {}
  RunningClaim& operator=(RunningClaim&& o) noexcept {
    if (this != &o) {
      release();
      jobs_ = std::exchange(o.jobs_, nullptr);
      key_ = std::move(o.key_);
    }
    return *this;
  }
  RunningClaim(const RunningClaim&) = delete;
  RunningClaim& operator=(const RunningClaim&) = delete;
  ~RunningClaim() { release(); }
  explicit operator bool() const { return jobs_ != nullptr; }
  void release() {
    if (jobs_) jobs_->remove_running(key_);
    jobs_ = nullptr;
  }

 private:
  GenerationJobs* jobs_ = nullptr;
  std::string key_;
};

// Counts a task for the report (always succeeds).
RunningClaim claim_running(const lib::App& app, const std::filesystem::path& vault_root, std::string_view job_key);
// Counts a task only when none is running for the report; an empty claim otherwise.
RunningClaim claim_running_exclusive(const lib::App& app, const std::filesystem::path& vault_root,
                                     std::string_view job_key);

}  // namespace mv::jobs
