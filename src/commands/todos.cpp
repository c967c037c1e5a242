// The to-do commands over each person's "todo.md".

#include <optional>
#include <string>
#include <vector>

#include "core/try.h"
#include "core/vault_path.h"
#include "lib/command.h"
#include "modules/todos/todo_file.h"

namespace mv::commands {

std::vector<lib::Command> todos_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using core::Result;
using core::Status;
using lib::App;
using OptString = std::optional<std::string>;

// Checks the person folder name first, then resolves the vault root.
Result<std::filesystem::path> person_vault(const std::string& patient, const OptString& vault_path) {
  // A rejected name returns here, before the vault is looked up, so a call with both a bad name
  // and a bad vault path reports the name.
  MV_TRY_VOID(core::validate_path_segment(patient, "Patient name"));
  return core::resolve_vault_root(vault_path);
}

// Shared body of the two append commands. The referral flag is the only difference between them:
// false for a plain to-do, true for a referral bullet.
Status append(const std::string& patient, const std::string& text, const OptString& source, const OptString& vault_path,
              bool referral) {
  auto vault = MV_TRY(person_vault(patient, vault_path));
  return todos::append_todo_item(vault, patient, text, source, referral);
}

Status append_todo_to_file(const App&, std::string patient, std::string text, OptString source, OptString vault_path) {
  return append(patient, text, source, vault_path, false);
}

Status append_referral_to_todo(const App&, std::string patient, std::string bullet, OptString source,
                               OptString vault_path) {
  return append(patient, bullet, source, vault_path, true);
}

// Counts either plain to-dos or referrals for one person, depending on the flag, so both count
// commands apply the same name check and vault lookup.
Result<std::uint32_t> count(const std::string& patient, const OptString& vault_path, bool referrals) {
  auto vault = MV_TRY(person_vault(patient, vault_path));
  return todos::count_open(vault, patient, referrals);
}

Result<std::uint32_t> count_open_todos(const App&, std::string patient, OptString vault_path) {
  return count(patient, vault_path, false);
}

Result<std::uint32_t> count_open_referrals(const App&, std::string patient, OptString vault_path) {
  return count(patient, vault_path, true);
}

// Returns the counts for the vault in a single call, without a patient argument.
Result<todos::OpenItemCounts> count_open_items_all(const App&, OptString vault_path) {
  auto vault = MV_TRY(core::resolve_vault_root(vault_path));
  return todos::count_open_items_all(vault);
}

Result<std::vector<todos::OpenTodoItem>> scan_all_open_todos(const App&, OptString vault_path) {
  auto vault = MV_TRY(core::resolve_vault_root(vault_path));
  return todos::scan_open_todos(vault);
}

// There are three outcomes: an error, a success without text, and a success with text. Callers
// must keep the first two apart.
Result<std::optional<std::string>> read_todo_file(const App&, std::string patient, OptString vault_path) {
  auto vault = MV_TRY(person_vault(patient, vault_path));
  return todos::read_todo_text(vault, patient);
}

// The content argument is the full text handed to the save, unlike the append commands, which pass
// a single item.
Status save_todo_file(const App&, std::string patient, std::string content, OptString vault_path) {
  auto vault = MV_TRY(person_vault(patient, vault_path));
  return todos::save_todo_text(vault, patient, content);
}

// Today's local date is taken here and passed in, so the module gets the date from its caller
// along with the report's episode, specialty and filename.
Status extract_todos_to_file(const App&, std::string patient, std::string episode, std::string specialty,
                             std::string report_filename, std::string content, OptString vault_path) {
  auto vault = MV_TRY(person_vault(patient, vault_path));
  return todos::extract_report_todos_to_file(vault, patient, episode, specialty, report_filename, content,
                                             todos::local_date_today());
}

Result<std::uint32_t> bulk_complete_todos(const App&, std::vector<todos::BulkCompleteTarget> items,
                                          OptString vault_path) {
  // Checks the names of the whole batch before anything is completed. With three items of which
  // the second has a bad name, the handler returns that error and the first item stays open too.
  // An empty list passes the loop and goes on to the module.
  for (const auto& t : items) {
    if (auto ok = core::validate_path_segment(t.patient_folder, "Patient name"); !ok) {
      return core::fail(std::move(ok.error()));
    }
  }
  auto vault = MV_TRY(core::resolve_vault_root(vault_path));
  return todos::complete_todos(vault, items);
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

// Descriptors match the handler parameters by position, while the keys are what callers send:
// "patientName" fills patient and "episodeName" fills episode. Renaming a parameter is harmless,
// but changing a key breaks its callers.
std::vector<lib::Command> todos_commands() {
  using lib::arg;
  using lib::command;
  using lib::Mode;
  return {
      command("append_todo_to_file", Mode::Task, &append_todo_to_file, arg<std::string>("patientName"),
              arg<std::string>("text"), arg<OptString>("source"), arg<OptString>("vaultPath")),
      command("append_referral_to_todo", Mode::Task, &append_referral_to_todo, arg<std::string>("patientName"),
              arg<std::string>("bullet"), arg<OptString>("source"), arg<OptString>("vaultPath")),
      command("count_open_todos", Mode::Task, &count_open_todos, arg<std::string>("patientName"),
              arg<OptString>("vaultPath")),
      command("count_open_referrals", Mode::Task, &count_open_referrals, arg<std::string>("patientName"),
              arg<OptString>("vaultPath")),
      command("count_open_items_all", Mode::Task, &count_open_items_all, arg<OptString>("vaultPath")),
      command("scan_all_open_todos", Mode::Task, &scan_all_open_todos, arg<OptString>("vaultPath")),
      command("read_todo_file", Mode::Task, &read_todo_file, arg<std::string>("patientName"),
              arg<OptString>("vaultPath")),
      command("save_todo_file", Mode::Task, &save_todo_file, arg<std::string>("patientName"),
              arg<std::string>("content"), arg<OptString>("vaultPath")),
      command("extract_todos_to_file", Mode::Task, &extract_todos_to_file, arg<std::string>("patientName"),
              arg<std::string>("episodeName"), arg<std::string>("specialty"), arg<std::string>("reportFilename"),
              arg<std::string>("content"), arg<OptString>("vaultPath")),
      command("bulk_complete_todos", Mode::Task, &bulk_complete_todos,
              arg<std::vector<todos::BulkCompleteTarget>>("items"), arg<OptString>("vaultPath")),
  };
}

}  // namespace mv::commands
