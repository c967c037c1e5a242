#pragma once

// Recovery of report jobs cut short by an exit: stored API keys blanked in job files, and
// reports still "generating" with no running task marked failed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/record.h"
#include "modules/reports/in_progress.h"

namespace mv::lib {
class App;
}

namespace mv::jobs {

inline constexpr const char* kInterruptedText = "Interrupted \u2014 app was closed during generation";

struct ScrubTally {
  std::uint32_t redacted = 0;
  std::uint32_t failed = 0;
};

// A job file ("." … ".job.json") found in a walk: its path, name and the depth of its folder
// below the start folder.
struct JobFile {
  std::filesystem::path path;
  std::string name;
  unsigned depth = 0;
};

// The job files of the folder (at `depth`) and its sub-folders down to six levels below the
// vault, in one walk that looks at entry names only; folders in byte order of their names.
std::vector<JobFile> find_job_files(const std::filesystem::path& folder, unsigned depth = 0);

// Blanks the payload's api_key of every job file of the walk that holds one, Ollama's excepted.
void scrub_job_sidecar_keys(const std::filesystem::path& folder, unsigned depth, ScrubTally& tally);

// Whether a task is generating the report now (patient, specialty, episode, file name).
using RunningCheck = std::function<bool(const std::string& job_key)>;

// Marks failed with the interruption text every report of the vault still "generating" whose
// job file is beside it (an interrupted generation leaves its job file; only job files are
// looked for, no other report is read), except those whose task is still running. Returns how
// many were marked.
core::Result<std::uint32_t> mark_orphan_generations_failed(const std::filesystem::path& vault_root,
                                                           const RunningCheck& running = {});

// The running check of this process for one vault.
RunningCheck running_check(const lib::App& app, const std::filesystem::path& vault_root);

struct OrphanCleanupReport {
  std::uint32_t recovered = 0;
  std::uint32_t redacted_keys = 0;
  std::uint32_t failed_redactions = 0;
  static const core::Record<OrphanCleanupReport>& record_spec();
};

// What the start-up recovery could not do: the job files whose key removal failed and those
// whose report could not be marked.
struct StartupOutcome {
  std::vector<JobFile> failed_jobs;
  std::vector<JobFile> failed_reports;
};

// The start-up recovery of the default vault, shared by the start-up task and the page's first
// clean-up call of the same vault, so that a start walks the vault once. Kept in the
// application's managed state.
class StartupRecovery {
 public:
  // A start-up recovery of this vault will run.
  void expect(const std::filesystem::path& root);
  // True when the caller is to run the recovery of this vault now (nobody has yet).
  bool claim(const std::filesystem::path& root);
  void finish(StartupOutcome outcome);
  // For the page's call: when the start-up recovery covers this vault and no call took its
  // outcome yet, its outcome (waited for while it runs, run here when it has not begun);
  // none otherwise.
  std::optional<StartupOutcome> take(const lib::App& app, const std::filesystem::path& root);
  // For a read of report statuses: returns once the start-up recovery of this vault is over
  // (waited for while it runs, run here when it has not begun), at once for another vault.
  void settle(const lib::App& app, const std::filesystem::path& root);
  // Whether the start-up recovery is this vault's.
  bool covers(const std::filesystem::path& root);
  // When this run began: a report last written before then and still "generating" was left
  // by a run that is over.
  std::chrono::system_clock::time_point started() const { return started_; }

 private:
  enum class Phase { None, Expected, Running, Done, Taken };
  // With the start-up task not begun (`lock` held, phase Expected): does its work on this
  // thread, then wakes everyone waiting for it; `lock` is held again on return.
  void run_here(std::unique_lock<std::mutex>& lock, const lib::App& app, const std::filesystem::path& root);
  const std::chrono::system_clock::time_point started_ = std::chrono::system_clock::now();
  std::mutex mu_;
  std::condition_variable cv_;
  Phase phase_ = Phase::None;
  std::string key_;
  StartupOutcome outcome_;
};

StartupRecovery& startup_recovery(const lib::App& app);

// Tells the application that the start-up recovery of the default vault will run (when there is
// a default vault), so the page's first call for it waits for that rather than walking again.
void expect_startup_recovery(const lib::App& app);

// The reports of a status listing of the default vault that are still "generating", were last
// written before this run began and have no running task: each is marked failed with the
// interruption text, changed so in `items` and announced to the page. Other vaults' listings
// are left as they are.
void recover_listed_reports(const lib::App& app, const std::filesystem::path& root,
                            std::vector<reports::InProgressReport>& items);

// The start-up recovery of the default vault; failures end in log lines or nothing. Each report
// it marks is announced to the page. Runs on the calling thread (the start-up task's).
void cleanup_orphan_generations_at_startup(const lib::App& app);

// The recovery of one vault as the page asks for it, settings document included.
core::Result<OrphanCleanupReport> cleanup_orphan_generations(const lib::App& app,
                                                             const std::filesystem::path& vault_root);

}  // namespace mv::jobs
