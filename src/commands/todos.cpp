// The to-do commands over each person's "todo.md".

#include <optional>
#include <string>
#include <vector>

#include "core/vault_path.h"
#include "lib/command.h"
#include "modules/todos/bulk_target_json.h"
#include "modules/todos/todo_file.h"

namespace mv::commands {

std::vector<lib::Command> todos_commands();

namespace {

using lib::App;
using lib::Reply;
using OptString = std::optional<std::string>;

// Checks the person folder name first, then resolves the vault root.
core::Result<std::filesystem::path> person_vault(const std::string& patient, const OptString& vault_path) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return core::fail(std::move(ok.error()));
  return core::resolve_vault_root(vault_path);
}

Reply append(const std::string& patient, const std::string& text, const OptString& source, const OptString& vault_path,
             bool referral) {
  auto vault = person_vault(patient, vault_path);
  if (!vault) return core::fail(std::move(vault.error()));
  if (auto ok = todos::append_todo_item(*vault, patient, text, source, referral); !ok) {
    return core::fail(std::move(ok.error()));
  }
  return nlohmann::json(nullptr);
}

Reply append_todo_to_file(const App&, std::string patient, std::string text, OptString source, OptString vault_path) {
  return append(patient, text, source, vault_path, false);
}

Reply append_referral_to_todo(const App&, std::string patient, std::string bullet, OptString source,
                              OptString vault_path) {
  return append(patient, bullet, source, vault_path, true);
}

Reply count(const std::string& patient, const OptString& vault_path, bool referrals) {
  auto vault = person_vault(patient, vault_path);
  if (!vault) return core::fail(std::move(vault.error()));
  auto n = todos::count_open(*vault, patient, referrals);
  if (!n) return core::fail(std::move(n.error()));
  return nlohmann::json(*n);
}

Reply count_open_todos(const App&, std::string patient, OptString vault_path) {
  return count(patient, vault_path, false);
}

Reply count_open_referrals(const App&, std::string patient, OptString vault_path) {
  return count(patient, vault_path, true);
}

Reply scan_all_open_todos(const App&, OptString vault_path) {
  auto vault = core::resolve_vault_root(vault_path);
  if (!vault) return core::fail(std::move(vault.error()));
  nlohmann::json out = nlohmann::json::array();
  for (const auto& item : todos::scan_open_todos(*vault)) out.push_back(todos::to_json(item));
  return out;
}

Reply read_todo_file(const App&, std::string patient, OptString vault_path) {
  auto vault = person_vault(patient, vault_path);
  if (!vault) return core::fail(std::move(vault.error()));
  auto text = todos::read_todo_text(*vault, patient);
  if (!text) return core::fail(std::move(text.error()));
  if (!*text) return nlohmann::json(nullptr);
  return nlohmann::json(std::move(**text));
}

Reply save_todo_file(const App&, std::string patient, std::string content, OptString vault_path) {
  auto vault = person_vault(patient, vault_path);
  if (!vault) return core::fail(std::move(vault.error()));
  if (auto ok = todos::save_todo_text(*vault, patient, content); !ok) return core::fail(std::move(ok.error()));
  return nlohmann::json(nullptr);
}

Reply extract_todos_to_file(const App&, std::string patient, std::string episode, std::string specialty,
                            std::string report_filename, std::string content, OptString vault_path) {
  auto vault = person_vault(patient, vault_path);
  if (!vault) return core::fail(std::move(vault.error()));
  if (auto ok = todos::extract_report_todos_to_file(*vault, patient, episode, specialty, report_filename, content,
                                                    todos::local_date_today());
      !ok) {
    return core::fail(std::move(ok.error()));
  }
  return nlohmann::json(nullptr);
}

Reply bulk_complete_todos(const App&, std::vector<todos::BulkCompleteTarget> items, OptString vault_path) {
  for (const auto& t : items) {
    if (auto ok = core::validate_path_segment(t.patient_folder, "Patient name"); !ok) {
      return core::fail(std::move(ok.error()));
    }
  }
  auto vault = core::resolve_vault_root(vault_path);
  if (!vault) return core::fail(std::move(vault.error()));
  auto n = todos::complete_todos(*vault, items);
  if (!n) return core::fail(std::move(n.error()));
  return nlohmann::json(*n);
}

}  // namespace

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
