#pragma once

// Recovery of report jobs cut short by an exit: stored API keys blanked in job files, and
// reports still "generating" with no running task marked failed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/error.h"
#include "core/record.h"

namespace mv::lib {
class App;
}

namespace mv::jobs {

inline constexpr const char* kInterruptedText = "Interrupted \u2014 app was closed during generation";

struct ScrubTally {
  std::uint32_t redacted = 0;
  std::uint32_t failed = 0;
};

// Walks the folder (depth 0) down to six levels below it and blanks the payload's api_key of
// every job file ("." … ".job.json") that holds one, Ollama's excepted.
void scrub_job_sidecar_keys(const std::filesystem::path& folder, unsigned depth, ScrubTally& tally);

// Whether a task is generating the report now (patient, specialty, episode, file name).
using RunningCheck = std::function<bool(const std::string& job_key)>;

// Marks every "generating" report of the vault failed with the interruption text, except
// those whose task is still running. Returns how many were marked.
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

// The start-up recovery of the default vault; failures end in log lines or nothing.
void cleanup_orphan_generations_at_startup(const lib::App& app);

// The recovery of one vault as the page asks for it, settings document included.
core::Result<OrphanCleanupReport> cleanup_orphan_generations(const lib::App& app,
                                                             const std::filesystem::path& vault_root);

}  // namespace mv::jobs
