// The tracking journal commands of an episode ("tracking.json").

#include <optional>
#include <string>
#include <vector>

#include "core/try.h"
#include "core/vault_path.h"
#include "lib/command.h"
#include "modules/tracking/tracking_file.h"
#include "modules/tracking/tracking_ops.h"

namespace mv::commands {

// Exposes the journal operations of one episode as named commands: add, read, change and delete an
// entry, and replace the medication list. tracking_commands() ties each command name and its
// argument keys to a handler. Each handler first turns the patient, specialty and episode names
// into a folder through episode_dir, then hands that folder to one function of the tracking module
// and returns what comes back. A failure in either step ends the handler with that error. Nothing
// is kept between calls, so the folder is resolved anew for each command.
std::vector<lib::Command> tracking_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using lib::App;
using OptString = std::optional<std::string>;
using OptJson = std::optional<nlohmann::json>;

// Resolves the vault root, then the episode folder from the three names.
core::Result<std::filesystem::path> episode_dir(const std::string& patient, const std::string& specialty,
                                                const std::string& episode, const OptString& vault_path) {
  // An absent vault path stands for the default vault, so handlers pass the optional on without
  // testing it. If the root can't be resolved, the names are never looked at.
  auto vault = MV_TRY(core::resolve_vault_root(vault_path));
  return tracking::tracking_episode_dir(vault, patient, specialty, episode);
}

// The arguments of add_tracking_entry, each decoded from its key (see tracking_commands()).
struct NewTrackingEntryArgs {
  std::string patient;
  std::string specialty;
  std::string episode;
  std::string date;
  // The optional fields can record that a value was left out; the plain strings can't.
  OptString time;
  std::string kind;
  std::string title;
  OptString detail;
  OptString report_path;
  OptJson data;
  OptString vault_path;
};

core::Result<tracking::TrackingEntry> add_tracking_entry(const App&, NewTrackingEntryArgs args) {
  auto dir = MV_TRY(episode_dir(args.patient, args.specialty, args.episode, args.vault_path));
  // Arguments go by position. date, kind and title share one type, and time, detail and
  // report_path another, so a swap within either set still compiles but stores values under the
  // wrong field.
  auto entry = MV_TRY(tracking::insert_tracking_entry(dir, args.date, args.time, args.kind, args.title, args.detail,
                                                      args.report_path, args.data));
  return entry;
}

// Returns the whole journal in one piece; there is no command here that reads a single entry.
core::Result<tracking::TrackingFile> get_tracking_data(const App&, std::string patient, std::string specialty,
                                                       std::string episode, OptString vault_path) {
  auto dir = MV_TRY(episode_dir(patient, specialty, episode, vault_path));
  auto file = MV_TRY(tracking::load_tracking_file(dir));
  return file;
}

// The arguments of update_tracking_entry, each decoded from its key.
struct TrackingEntryUpdateArgs {
  std::string patient;
  std::string specialty;
  std::string episode;
  std::string entry_id;
  // The fields that can change start here. There is none for the kind, so this command can't turn
  // an entry into another kind.
  OptString date;
  OptString time;
  OptString title;
  OptString detail;
  OptString report_path;
  // The optional around the list keeps "not given" apart from an empty list. Attachments can be
  // given only here, not when an entry is added.
  std::optional<std::vector<std::string>> attachments;
  OptJson data;
  OptString vault_path;
};

core::Result<tracking::TrackingEntry> update_tracking_entry(const App&, TrackingEntryUpdateArgs args) {
  auto dir = MV_TRY(episode_dir(args.patient, args.specialty, args.episode, args.vault_path));
  // Designated initialisers must follow the order in which EntryChanges declares its fields, or
  // this doesn't compile. The moves empty only fields that aren't read again: the names were used
  // for dir above, and entry_id, needed below, stays in args.
  tracking::EntryChanges changes{
      .date = std::move(args.date),
      .time = std::move(args.time),
      .title = std::move(args.title),
      .detail = std::move(args.detail),
      .report_path = std::move(args.report_path),
      .attachments = std::move(args.attachments),
      .data = std::move(args.data),
  };
  auto entry = MV_TRY(tracking::modify_tracking_entry(dir, args.entry_id, changes));
  return entry;
}

// Success carries no value, so the caller learns only that the removal succeeded or why it failed.
core::Status delete_tracking_entry(const App&, std::string patient, std::string specialty, std::string episode,
                                   std::string entry_id, OptString vault_path) {
  auto dir = MV_TRY(episode_dir(patient, specialty, episode, vault_path));
  MV_TRY_VOID(tracking::remove_tracking_entry(dir, entry_id));
  return {};
}

core::Result<tracking::TrackingFile> set_medication_list(const App&, std::string patient, std::string specialty,
                                                         std::string episode,
                                                         std::vector<tracking::Medication> medications,
                                                         std::string confirmed_at, OptString vault_path) {
  auto dir = MV_TRY(episode_dir(patient, specialty, episode, vault_path));
  // The list is passed on whole, with no merging here, so the caller must send every medication
  // that is to remain.
  auto file = MV_TRY(tracking::replace_medication_list(dir, std::move(medications), confirmed_at));
  return file;
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> tracking_commands() {
  using lib::arg;
  using lib::command;
  using lib::group;
  using lib::member;
  using lib::Mode;
  // Keys given with arg are matched to the handler's parameters by position, so patient, specialty
  // and episode must keep that order: all three are strings, and a swap would compile. Keys given
  // with member are tied to their field by pointer, so entryId reaches entry_id wherever it stands
  // in the group.
  return {
      command(
          "add_tracking_entry", Mode::Task, &add_tracking_entry,
          group(member("patient", &NewTrackingEntryArgs::patient),
                member("specialty", &NewTrackingEntryArgs::specialty),
                member("episode", &NewTrackingEntryArgs::episode), member("date", &NewTrackingEntryArgs::date),
                member("time", &NewTrackingEntryArgs::time), member("kind", &NewTrackingEntryArgs::kind),
                member("title", &NewTrackingEntryArgs::title), member("detail", &NewTrackingEntryArgs::detail),
                member("reportPath", &NewTrackingEntryArgs::report_path), member("data", &NewTrackingEntryArgs::data),
                member("vaultPath", &NewTrackingEntryArgs::vault_path))),
      command("get_tracking_data", Mode::Task, &get_tracking_data, arg<std::string>("patient"),
              arg<std::string>("specialty"), arg<std::string>("episode"), arg<OptString>("vaultPath")),
      command(
          "update_tracking_entry", Mode::Task, &update_tracking_entry,
          group(member("patient", &TrackingEntryUpdateArgs::patient),
                member("specialty", &TrackingEntryUpdateArgs::specialty),
                member("episode", &TrackingEntryUpdateArgs::episode),
                member("entryId", &TrackingEntryUpdateArgs::entry_id), member("date", &TrackingEntryUpdateArgs::date),
                member("time", &TrackingEntryUpdateArgs::time), member("title", &TrackingEntryUpdateArgs::title),
                member("detail", &TrackingEntryUpdateArgs::detail),
                member("reportPath", &TrackingEntryUpdateArgs::report_path),
                member("attachments", &TrackingEntryUpdateArgs::attachments),
                member("data", &TrackingEntryUpdateArgs::data),
                member("vaultPath", &TrackingEntryUpdateArgs::vault_path))),
      command("delete_tracking_entry", Mode::Task, &delete_tracking_entry, arg<std::string>("patient"),
              arg<std::string>("specialty"), arg<std::string>("episode"), arg<std::string>("entryId"),
              arg<OptString>("vaultPath")),
      command("set_medication_list", Mode::Task, &set_medication_list, arg<std::string>("patient"),
              arg<std::string>("specialty"), arg<std::string>("episode"),
              arg<std::vector<tracking::Medication>>("medications"), arg<std::string>("confirmedAt"),
              arg<OptString>("vaultPath")),
  };
}

}  // namespace mv::commands
