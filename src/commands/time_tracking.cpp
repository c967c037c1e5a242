// The time log commands ("_meta/time_tracking.json").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/try.h"
#include "core/vault_path.h"
#include "lib/command.h"
#include "modules/time_tracking/time_log.h"

namespace mv::commands {

// Exposes the time log as commands to list, add and delete entries. Each handler first resolves
// the optional vault path to a root and then calls the time log module with it. A failure in
// either step ends the handler early and becomes the command's error, so the log is not touched
// when no vault root is found.
std::vector<lib::Command> time_tracking_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using lib::App;
using OptString = std::optional<std::string>;

core::Result<std::vector<time_tracking::TimeEntry>> get_time_entries(const App&, OptString vault_path) {
  auto vault = MV_TRY(core::resolve_vault_root(vault_path));
  return time_tracking::load_time_entries(vault);
}

// Minutes are unsigned, so a negative duration cannot be represented. Company, person and note may
// each be absent and are passed on as empty optionals.
core::Result<time_tracking::TimeEntry> add_time_entry(const App&, std::string date, std::uint32_t minutes,
                                                      std::string scope, OptString company_name, OptString person_name,
                                                      OptString note, OptString vault_path) {
  auto vault = MV_TRY(core::resolve_vault_root(vault_path));
  // Hands back the entry the insert produced, not the caller's raw arguments.
  auto entry = MV_TRY(time_tracking::insert_time_entry(vault, date, minutes, scope, company_name, person_name, note));
  return entry;
}

core::Status delete_time_entry(const App&, std::string entry_id, OptString vault_path) {
  auto vault = MV_TRY(core::resolve_vault_root(vault_path));
  // The removal yields nothing to return, so only its error matters here; success falls through to
  // an empty status.
  MV_TRY_VOID(time_tracking::remove_time_entry(vault, entry_id));
  return {};
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> time_tracking_commands() {
  using lib::arg;
  using lib::command;
  using lib::Mode;
  return {
      command("get_time_entries", Mode::Task, &get_time_entries, arg<OptString>("vaultPath")),
      command("add_time_entry", Mode::Task, &add_time_entry, arg<std::string>("date"), arg<std::uint32_t>("minutes"),
              arg<std::string>("scope"), arg<OptString>("companyName"), arg<OptString>("personName"),
              arg<OptString>("note"), arg<OptString>("vaultPath")),
      command("delete_time_entry", Mode::Task, &delete_time_entry, arg<std::string>("entryId"),
              arg<OptString>("vaultPath")),
  };
}

}  // namespace mv::commands
