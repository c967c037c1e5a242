// Commands of the specialties list, specialty folders, consultations, consultation notes and
// the files kept in them.

#include <optional>
#include <string>
#include <vector>

#include "lib/command.h"
#include "modules/specialties/attached_files.h"
#include "modules/specialties/consultation_folders.h"
#include "modules/specialties/file_listing.h"
#include "modules/specialties/list_store.h"
#include "modules/specialties/notes.h"
#include "modules/specialties/specialty_list.h"

namespace mv::lib {
// Elements of the `specialties` argument are read like the entries of the list file.
template <>
struct ArgCodec<specialties::SpecialtyDefinition> {
  // Exposes the specialties modules as named commands. A call's JSON arguments are decoded into
  // typed values, a thin handler reorders them and forwards to the module function, and that
  // function's result is returned unchanged. This decoder plugs the specialty type into the
  // argument decoding, so a list sent with a call follows the same rules as the stored one and bad
  // input comes back as an error string. Handlers hold no state and leave the optional vault path
  // for the module to resolve. The table at the end binds names, execution modes, handlers and
  // argument keys.
  static std::expected<specialties::SpecialtyDefinition, std::string> decode(const nlohmann::json& v) {
    return specialties::specialty_from_json(v);
  }
};
}  // namespace mv::lib

namespace mv::commands {

std::vector<lib::Command> specialties_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using lib::App;
using lib::arg;
using lib::Mode;
using OptText = std::optional<std::string>;
namespace sp = specialties;

// The optional path is handed on undecided, so the module chooses what an absent vault path means,
// and its error reaches the caller as it is.
core::Result<std::vector<sp::SpecialtyDefinition>> get_specialties_list(const App&, OptText vault_path) {
  return sp::get_specialties_list(vault_path);
}

// The entries have already been converted from JSON when this runs, so the handler sees typed
// definitions only. The call passes the whole list, not a change to one entry.
core::Status save_specialties_list(const App&, std::vector<sp::SpecialtyDefinition> entries, OptText vault_path) {
  return sp::save_specialties_list(entries, vault_path);
}

// Commands take the vault path last, while the module function takes it first. Patient and
// specialty are both strings, so swapping them here would still compile.
core::Status create_specialty_folder(const App&, std::string patient, std::string specialty_name, OptText vault_path) {
  return sp::create_specialty_folder(vault_path, patient, specialty_name);
}

// The names run from the outermost level to the innermost: patient, specialty, episode, then the
// date. The returned string is whatever the module reports on success.
core::Result<std::string> create_consultation(const App&, std::string patient, std::string specialty,
                                              std::string episode, std::string date, OptText vault_path) {
  return sp::create_consultation(vault_path, patient, specialty, episode, date);
}

// Here consultation names the existing entry and new_date is the value for its new name. Both are
// plain strings, so their order in the call is all that tells them apart.
core::Result<std::string> rename_consultation(const App&, std::string patient, std::string specialty,
                                              std::string episode, std::string consultation, std::string new_date,
                                              OptText vault_path) {
  return sp::rename_consultation(vault_path, patient, specialty, episode, consultation, new_date);
}

// The clock is read here and passed in as an argument, so the module receives the time of the save
// from its caller.
core::Result<std::string> save_consultation_note(const App&, std::string patient, std::string specialty,
                                                 std::string episode, std::string consultation, std::string filename,
                                                 std::string title, std::string content, OptText vault_path) {
  // The braces fill the location by position: vault path first, then patient, specialty, episode
  // and consultation. Four of these are strings, so a changed field order would not be caught by
  // the compiler.
  sp::NoteLocation where{vault_path, patient, specialty, episode, consultation};
  return sp::save_consultation_note(where, filename, title, content, sp::local_now());
}

// Builds the location from the same five values as the save handler, so equal arguments address
// the same note. No time is needed for reading.
core::Result<sp::ConsultationNote> read_consultation_note(const App&, std::string patient, std::string specialty,
                                                          std::string episode, std::string consultation,
                                                          std::string filename, OptText vault_path) {
  sp::NoteLocation where{vault_path, patient, specialty, episode, consultation};
  return sp::read_consultation_note(where, filename);
}

// Works at specialty level, so neither an episode nor a consultation is passed. The source path
// names the file to take in, and the current local time goes along with it.
core::Result<std::string> upload_specialty_file(const App&, std::string patient, std::string specialty_name,
                                                std::string source_path, OptText vault_path) {
  return sp::upload_specialty_file(vault_path, patient, specialty_name, source_path, sp::local_now());
}

// The consultation-level upload needs the full chain of patient, specialty, episode and
// consultation before the source path.
core::Result<std::string> upload_consultation_file(const App&, std::string patient, std::string specialty,
                                                   std::string episode, std::string consultation,
                                                   std::string source_path, OptText vault_path) {
  return sp::upload_consultation_file(vault_path, patient, specialty, episode, consultation, source_path,
                                      sp::local_now());
}

// Sits between the other two uploads: the file belongs to an episode, so there is no consultation
// argument.
core::Result<std::string> upload_episode_attachment(const App&, std::string patient, std::string specialty,
                                                    std::string episode, std::string source_path, OptText vault_path) {
  return sp::upload_episode_attachment(vault_path, patient, specialty, episode, source_path, sp::local_now());
}

// Asks only for the specialty level; files of a single consultation are listed by the next
// handler.
core::Result<std::vector<std::string>> get_specialty_files(const App&, std::string patient, std::string specialty_name,
                                                           OptText vault_path) {
  return sp::get_specialty_files(vault_path, patient, specialty_name);
}

core::Result<std::vector<std::string>> get_consultation_files(const App&, std::string patient, std::string specialty,
                                                              std::string episode, std::string consultation,
                                                              OptText vault_path) {
  return sp::get_consultation_files(vault_path, patient, specialty, episode, consultation);
}

// Returns a status without a value, so a caller learns only whether the deletion succeeded or
// which error stopped it.
core::Status delete_specialty_file(const App&, std::string patient, std::string specialty_name, std::string filename,
                                   OptText vault_path) {
  return sp::delete_specialty_file(vault_path, patient, specialty_name, filename);
}

// Takes the same chain of names as the consultation listing, plus the filename to remove.
core::Status delete_consultation_file(const App&, std::string patient, std::string specialty, std::string episode,
                                      std::string consultation, std::string filename, OptText vault_path) {
  return sp::delete_consultation_file(vault_path, patient, specialty, episode, consultation, filename);
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

// Argument descriptors follow the order of the handler's parameters after the App. Most are
// strings, so two swapped descriptors would compile and deliver values to the wrong parameters.
std::vector<lib::Command> specialties_commands() {
  using S = std::string;
  // The quoted keys are the contract with callers and differ between commands: the specialty-level
  // ones use "specialtyName", the deeper ones "specialty". For example, "consultationDate" is the
  // fourth key of create_consultation and so lands in its date parameter. Saving and reading a
  // note run in MainThread mode, while the other entries use Task.
  return {
      lib::command("get_specialties_list", Mode::Task, &get_specialties_list, arg<OptText>("vaultPath")),
      lib::command("save_specialties_list", Mode::Task, &save_specialties_list,
                   arg<std::vector<sp::SpecialtyDefinition>>("specialties"), arg<OptText>("vaultPath")),
      lib::command("create_specialty_folder", Mode::Task, &create_specialty_folder, arg<S>("patient"),
                   arg<S>("specialtyName"), arg<OptText>("vaultPath")),
      lib::command("create_consultation", Mode::Task, &create_consultation, arg<S>("patient"), arg<S>("specialty"),
                   arg<S>("episode"), arg<S>("consultationDate"), arg<OptText>("vaultPath")),
      lib::command("rename_consultation", Mode::Task, &rename_consultation, arg<S>("patient"), arg<S>("specialty"),
                   arg<S>("episode"), arg<S>("consultation"), arg<S>("newDate"), arg<OptText>("vaultPath")),
      lib::command("save_consultation_note", Mode::MainThread, &save_consultation_note, arg<S>("patient"),
                   arg<S>("specialty"), arg<S>("episode"), arg<S>("consultation"), arg<S>("filename"), arg<S>("title"),
                   arg<S>("content"), arg<OptText>("vaultPath")),
      lib::command("read_consultation_note", Mode::MainThread, &read_consultation_note, arg<S>("patient"),
                   arg<S>("specialty"), arg<S>("episode"), arg<S>("consultation"), arg<S>("filename"),
                   arg<OptText>("vaultPath")),
      lib::command("upload_specialty_file", Mode::Task, &upload_specialty_file, arg<S>("patient"),
                   arg<S>("specialtyName"), arg<S>("sourcePath"), arg<OptText>("vaultPath")),
      lib::command("upload_consultation_file", Mode::Task, &upload_consultation_file, arg<S>("patient"),
                   arg<S>("specialty"), arg<S>("episode"), arg<S>("consultation"), arg<S>("sourcePath"),
                   arg<OptText>("vaultPath")),
      lib::command("upload_episode_attachment", Mode::Task, &upload_episode_attachment, arg<S>("patient"),
                   arg<S>("specialty"), arg<S>("episode"), arg<S>("sourcePath"), arg<OptText>("vaultPath")),
      lib::command("get_specialty_files", Mode::Task, &get_specialty_files, arg<S>("patient"), arg<S>("specialtyName"),
                   arg<OptText>("vaultPath")),
      lib::command("get_consultation_files", Mode::Task, &get_consultation_files, arg<S>("patient"),
                   arg<S>("specialty"), arg<S>("episode"), arg<S>("consultation"), arg<OptText>("vaultPath")),
      lib::command("delete_specialty_file", Mode::Task, &delete_specialty_file, arg<S>("patient"),
                   arg<S>("specialtyName"), arg<S>("filename"), arg<OptText>("vaultPath")),
      lib::command("delete_consultation_file", Mode::Task, &delete_consultation_file, arg<S>("patient"),
                   arg<S>("specialty"), arg<S>("episode"), arg<S>("consultation"), arg<S>("filename"),
                   arg<OptText>("vaultPath")),
  };
}

}  // namespace mv::commands
