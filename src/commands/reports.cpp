// The commands over reports, episodes, person folders and the vault-wide views. Every command
// starts with the same prologue: its names tested as path segments in its own order (a present
// specialty last), the vault root resolved and created when missing, and the specialty to use
// when none is sent.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/error.h"
#include "core/json_util.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "lib/command.h"
#include "lib/command_events.h"
#include "lib/runtime.h"
#include "modules/companies/deadlines.h"
#include "modules/companies/register.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/jobs/orphan_recovery.h"
#include "modules/person/person_files.h"
#include "modules/reports/appointment_cache.h"
#include "modules/reports/appointments.h"
#include "modules/reports/dossier.h"
#include "modules/reports/episode_metadata.h"
#include "modules/reports/episode_reports.h"
#include "modules/reports/in_progress.h"
#include "modules/reports/layout.h"
#include "modules/reports/persons_cache.h"
#include "modules/reports/report_create.h"
#include "modules/reports/report_files.h"
#include "modules/reports/report_rewrite.h"
#include "modules/reports/vault_index.h"
#include "modules/specialties/builtin.h"

namespace mv::commands {

// Carries the report, episode, person folder and vault-wide commands from decoded arguments to the
// reports module. Nearly all handlers first call prologue(), which tests names, finds the vault
// root and settles the specialty; the resulting Where then locates the files. Changes to episode
// metadata read, alter and write the record under a file lock on the episode file. Deleting,
// releasing or re-dating a report, or writing its work capacity, sends an update event once the
// change has succeeded. The listings combine the reports module with job recovery, person and
// company data and caches.
std::vector<lib::Command> reports_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

namespace fs = std::filesystem;
using core::MavrelError;
using core::Result;
using nlohmann::json;
using opt = std::optional<std::string>;

// The fallback under SpecialtyRule::Default. It is a fixed text, not looked up in the vault.
constexpr std::string_view kDefaultSpecialty = "Occupational Medicine";

// What stands in when no specialty is sent: Default takes the constant above, Primary asks the
// vault for its primary specialty, None leaves the text empty. A specialty that was sent wins
// under all three.
enum class SpecialtyRule { Default, Primary, None };

// The vault index is built as JSON (an episode is a list of file names or an object of them);
// the page declares its shape under this name.
struct VaultIndexShape {
  static constexpr std::string_view type_name = "VaultIndex";
};
struct VaultPersonShape {
  static constexpr std::string_view type_name = "VaultPersonEntry";
};

struct Named {
  // Not owned: it points into the caller's argument, which must stay alive and unmoved until
  // prologue() returns.
  const std::string* value;  // null: not given
  std::string_view label;
};

struct Where {
  fs::path root;
  std::string specialty;  // empty with SpecialtyRule::None and no specialty sent
};

// A text that goes into a file name as a part of it (not the whole name): it may be empty, but
// it must not hold "..", a slash, a backslash or NUL.
core::Status validate_name_part(std::string_view value, std::string_view label) {
  // The length 3 is given because the literal holds a NUL. Without it the view would end at that
  // NUL and cover only the slash and the backslash.
  constexpr std::string_view kSeparators("/\\\0", 3);
  // Two dots are refused anywhere, so "intake..v2" fails even though it has no separator, while
  // "intake.v2" passes.
  if (value.find("..") != std::string_view::npos || value.find_first_of(kSeparators) != std::string_view::npos)
    return core::fail(MavrelError::validation(std::string(label) + " contains invalid path characters"));
  return {};
}

// `name_parts` are the texts that become parts of a file name; they are tested after the names
// and the specialty, still before anything on disk is touched.
Result<Where> prologue(std::initializer_list<Named> names, const opt& specialty, const opt& vault_path,
                       SpecialtyRule rule, bool create_root = true, std::initializer_list<Named> name_parts = {}) {
  // Names are tested in the order of the list and the first failure is returned, so that order
  // decides which message the user sees when several names are bad.
  for (const auto& n : names)
    if (n.value) MV_TRY_VOID(core::validate_path_segment(*n.value, n.label));
  // An absent specialty is not tested; the value that replaces it below is not passed through this
  // test either.
  if (specialty) MV_TRY_VOID(core::validate_path_segment(*specialty, "Specialty name"));
  for (const auto& n : name_parts)
    if (n.value) MV_TRY_VOID(validate_name_part(*n.value, n.label));
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  // A caller that only reads can pass false, so that asking about a vault does not create its
  // folder.
  if (create_root) {
    MV_TRY_VOID(reports::ensure_vault_dir(root));
  }
  // The specialty is settled last because the Primary rule has to look into the resolved root.
  Where w{root, {}};
  if (specialty)
    w.specialty = *specialty;
  else if (rule == SpecialtyRule::Default)
    w.specialty = kDefaultSpecialty;
  else if (rule == SpecialtyRule::Primary)
    w.specialty = specialties::primary_specialty_name(root);
  return w;
}

// The pointer leads into the optional itself, so pass a variable that outlives the use, not a
// temporary.
const std::string* given(const opt& o) { return o ? &*o : nullptr; }

// Blank counts as not given: "  " becomes absent. Other text is returned untrimmed, so " abc "
// keeps its spaces.
opt not_blank(opt v) {
  if (v && core::trim_white_space(*v).empty()) return std::nullopt;
  return v;
}

// Callers pass the specialty from Where, not the optional argument, so that the event names the
// folder that was really used even when the page sent none. Call it after the change has
// succeeded.
void report_updated(const lib::App& app, const std::string& patient, const std::string& specialty,
                    const std::string& episode, const std::string& filename) {
  lib::emit(app, lib::kReportGenerationUpdated, lib::ReportLocation{patient, specialty, episode, filename});
}

// ---- Saving and reading reports ----------------------------------------------------------

// The arguments of save_report, each decoded from its key (see reports_commands()).
struct SaveReportArgs {
  std::string title;
  std::string content;
  std::string report_type;
  std::string patient_name;
  std::string episode_name;
  // Absent means the vault's primary specialty, as save_report() runs the prologue with the
  // Primary rule.
  opt specialty;
  opt vault_path;
  opt id;
  opt report_date;
  opt author_specialty;
  opt author_name;
  opt recording_filename;
  opt attachment_filename;
  // Becomes part of the file name, so it is tested as a name part; a blank text counts as absent.
  opt display_filename;
  opt appointment_datetime;
  opt case_details;
  opt module;
  opt prompt_hash;
  opt model_profile;
};

// Creates a new report file and answers with the name that create_report_file() returns. Optional
// texts from the form that hold only white space are stored as absent.
Result<std::string> save_report(const lib::App&, SaveReportArgs args) {
  // Done before the prologue, so that the name test and the created file see the same value. A
  // blank name becomes null through given() and is skipped by the test.
  args.display_filename = not_blank(std::move(args.display_filename));
  auto w = MV_TRY(prologue({{&args.patient_name, "Patient name"}, {&args.episode_name, "Episode name"}}, args.specialty,
                           args.vault_path, SpecialtyRule::Primary, true,
                           {{&args.report_type, "Report type"}, {given(args.display_filename), "Display filename"}}));
  // Read once, so that the generated id and both timestamps agree.
  std::uint64_t now = core::unix_seconds_now();
  reports::NewReport r;
  // An id that was sent is kept as it is. Otherwise the id comes from the clock: at 1700000000
  // seconds it is "report_1700000000".
  r.id = args.id ? *args.id : "report_" + std::to_string(now);
  r.report_type = std::move(args.report_type);
  r.title = std::move(args.title);
  r.body = std::move(args.content);
  r.patient = std::move(args.patient_name);
  // The settled specialty, not the argument, which may be absent.
  r.specialty = w.specialty;
  r.episode = std::move(args.episode_name);
  r.report_date = std::move(args.report_date);
  r.display_filename = std::move(args.display_filename);
  r.author_specialty = not_blank(std::move(args.author_specialty));
  r.author_name = not_blank(std::move(args.author_name));
  r.recording = not_blank(std::move(args.recording_filename));
  r.attachment = not_blank(std::move(args.attachment_filename));
  r.appointment_datetime = not_blank(std::move(args.appointment_datetime));
  r.case_details = not_blank(std::move(args.case_details));
  r.module = not_blank(std::move(args.module));
  r.prompt_hash = not_blank(std::move(args.prompt_hash));
  r.model_profile = not_blank(std::move(args.model_profile));
  r.created_at = r.updated_at = now;
  // The moves above have emptied most of args, so from here on only r and w hold usable values.
  auto name = MV_TRY(reports::create_report_file(w.root, r));
  return name;
}

// Finds the file through patient, specialty, episode and file name; with no specialty sent it
// looks under the default one.
Result<std::string> get_report_content(const lib::App&, std::string patient, std::string episode, opt specialty,
                                       std::string filename, opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}, {&filename, "Filename"}}, specialty,
                           vault_path, SpecialtyRule::Default));
  auto text = MV_TRY(reports::read_report_content(w.root, patient, w.specialty, episode, filename));
  return text;
}

// Replaces the body of an existing report. No update event is sent from here.
core::Status update_report_content(const lib::App&, std::string patient, std::string episode, opt specialty,
                                   std::string filename, std::string content, opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}, {&filename, "Filename"}}, specialty,
                           vault_path, SpecialtyRule::Default));
  return reports::replace_report_body(w.root, patient, w.specialty, episode, filename, content);
}

Result<std::vector<reports::ReportMetadata>> get_episode_reports_metadata(const lib::App&, std::string patient,
                                                                          std::string episode, opt specialty,
                                                                          opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}}, specialty, vault_path,
                           SpecialtyRule::Default));
  return reports::list_episode_reports(w.root, patient, w.specialty, episode);
}

// Two outcomes besides text: an empty optional is passed on as a successful answer with nothing to
// show, while a failure is returned as an error.
Result<std::optional<std::string>> get_latest_consultation_context(const lib::App&, std::string patient,
                                                                   std::string episode, opt specialty, opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}}, specialty, vault_path,
                           SpecialtyRule::Default));
  auto text = MV_TRY(reports::latest_consultation_context(w.root, patient, w.specialty, episode));
  return text;
}

// ---- Report files ------------------------------------------------------------------------

core::Status delete_vault_file(const lib::App& app, std::string patient, std::string episode, opt specialty,
                               std::string filename, opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}, {&filename, "Filename"}}, specialty,
                           vault_path, SpecialtyRule::Default));
  // The event below is sent only when this succeeds, and names the file that is now gone, so a
  // listener must be ready not to find it.
  MV_TRY_VOID(reports::delete_report_file(w.root, patient, w.specialty, episode, filename));
  report_updated(app, patient, w.specialty, episode, filename);
  return {};
}

core::Status rename_vault_file(const lib::App&, std::string patient, std::string episode, opt specialty,
                               std::string old_filename, std::string new_filename, opt vault_path) {
  // Both file names go through the segment test under their own labels, so the message tells
  // whether the old or the new one was refused.
  auto w = MV_TRY(prologue({{&patient, "Patient name"},
                            {&episode, "Episode name"},
                            {&old_filename, "Old filename"},
                            {&new_filename, "New filename"}},
                           specialty, vault_path, SpecialtyRule::Default));
  return reports::rename_report_file(w.root, patient, w.specialty, episode, old_filename, new_filename);
}

core::Status release_report(const lib::App& app, std::string patient, std::string episode, opt specialty,
                            std::string filename, opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}, {&filename, "Filename"}}, specialty,
                           vault_path, SpecialtyRule::Default));
  // The call can succeed and still return a flag saying that the report's frontmatter could not be
  // handled. The next line turns that flag into an error; without it the command would report a
  // release and send the event regardless.
  auto flag = MV_TRY(reports::update_report_status(w.root, patient, w.specialty, episode, filename, std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt));
  MV_TRY_VOID(reports::frontmatter_unparseable_error(flag, "Cannot release this report"));
  report_updated(app, patient, w.specialty, episode, filename);
  return {};
}

core::Status update_appointment_datetime(const lib::App& app, std::string patient, std::string episode, opt specialty,
                                         std::string filename, opt appointment_datetime, opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}, {&filename, "Filename"}}, specialty,
                           vault_path, SpecialtyRule::Default));
  // The optional is forwarded as sent, so an absent date and time reaches the module as absent and
  // is not replaced by the current time.
  MV_TRY_VOID(
      reports::update_report_appointment(w.root, patient, w.specialty, episode, filename, appointment_datetime));
  report_updated(app, patient, w.specialty, episode, filename);
  return {};
}

// The arguments of update_report_work_capacity, each decoded from its key.
struct WorkCapacityArgs {
  std::string patient;
  std::string episode;
  opt specialty;
  std::string filename;
  std::optional<reports::HoursLimitation> hours_limitation;
  std::optional<reports::WorkResumption> work_resumption;
  // Absent and empty come to the same here: the handler replaces an absent list with an empty one.
  // The two optionals above stay distinguishable from a given value.
  std::optional<std::vector<reports::OtherLimitation>> limitations;
  opt vault_path;
  opt extraction_module;
  opt extraction_prompt_hash;
  opt extraction_model_profile;
};

core::Status update_report_work_capacity(const lib::App& app, WorkCapacityArgs args) {
  auto w =
      MV_TRY(prologue({{&args.patient, "Patient name"}, {&args.episode, "Episode name"}, {&args.filename, "Filename"}},
                      args.specialty, args.vault_path, SpecialtyRule::Default));
  // Local calendar time, so the stamp shows the wall clock of this machine and carries no offset.
  const std::tm tm = core::local_calendar_now();
  char parsed_at[32];
  // Gives 16 characters for a four-digit year, for example "2024-03-05T14:07", which fits the
  // buffer with room to spare. The returned count leaves out the closing NUL and becomes the
  // length of the view below.
  std::size_t n = std::strftime(parsed_at, sizeof parsed_at, "%Y-%m-%dT%H:%M", &tm);
  MV_TRY_VOID(reports::write_work_capacity(
      w.root, args.patient, w.specialty, args.episode, args.filename, args.hours_limitation, args.work_resumption,
      args.limitations.value_or(std::vector<reports::OtherLimitation>{}), std::string_view(parsed_at, n),
      args.extraction_module, args.extraction_prompt_hash, args.extraction_model_profile));
  // Reached only after the write succeeded. The specialty comes from Where because the argument
  // may be absent.
  report_updated(app, args.patient, w.specialty, args.episode, args.filename);
  return {};
}

// ---- Episode metadata --------------------------------------------------------------------

Result<std::optional<reports::EpisodeMetadata>> get_episode_metadata(const lib::App&, std::string patient,
                                                                     std::string episode, opt specialty,
                                                                     opt vault_path) {
  // The last argument keeps this read from creating the vault folder when it is missing.
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}}, specialty, vault_path,
                           SpecialtyRule::Default, false));
  // A successful read may still hold no record; that empty optional is the answer, not an error.
  auto md = MV_TRY(reports::load_episode_metadata(reports::episode_dir(w.root, patient, w.specialty, episode)));
  return md;
}

// The arguments of save_episode_metadata, each decoded from its key.
struct EpisodeMetadataArgs {
  std::string patient;
  std::string episode;
  opt specialty;
  // Required, as a plain string, and it replaces the stored date at every save.
  std::string first_sick_day_date;
  bool is_preventative = false;
  // The exception among the optional fields: absent keeps the stored value, whereas an absent
  // person id or company name clears it.
  opt patient_info;
  opt person_id;
  opt company_name;
  opt vault_path;
};

// Creates or updates an episode's record. It loads the stored one under the lock, puts the form's
// fields over it and writes the whole record back, so fields that the form does not carry survive.
core::Status save_episode_metadata(const lib::App&, EpisodeMetadataArgs args) {
  auto w = MV_TRY(prologue({{&args.patient, "Patient name"}, {&args.episode, "Episode name"}}, args.specialty,
                           args.vault_path, SpecialtyRule::Primary));
  fs::path folder = reports::episode_dir(w.root, args.patient, w.specialty, args.episode);
  // Taken before the load and held by the local variable until the function returns. Loading first
  // would let another holder of this lock write in between, and this save would then undo that
  // change.
  auto lock = MV_TRY(frontmatter::FileLock::take(w.root, folder / std::string(reports::kEpisodeFile)));
  auto stored = MV_TRY(reports::load_episode_metadata(folder));
  if (!stored) {
    // A new episode's record is filed with a first report of a person typed in the form (the
    // page may write it before the report itself), so it makes its folders as the report does.
    std::error_code ec;
    // The error code is what counts: the call returns false when the folder already exists, which
    // is no failure here.
    fs::create_directories(folder, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  std::uint64_t now = core::unix_seconds_now();
  // Starting from the stored record keeps what this command has no argument for, such as the
  // references and the closing date.
  reports::EpisodeMetadata md = stored ? *stored : reports::EpisodeMetadata{};
  // The creation time is set for a new record only; the update time further down changes at every
  // save.
  if (!stored) md.created_at = now;
  md.first_sick_day_date = std::move(args.first_sick_day_date);
  md.is_preventative = args.is_preventative;
  // Only a value that was sent replaces the stored one.
  if (args.patient_info) md.patient_info = std::move(*args.patient_info);
  // Assigned without a test, so leaving out personId or companyName removes what was stored. A
  // caller that changes one field must send these two again.
  md.person_id = std::move(args.person_id);
  md.company_name = std::move(args.company_name);
  md.updated_at = now;
  return reports::write_episode_metadata(folder, md);
}

// ---- Episode lifecycle -------------------------------------------------------------------

// The folder name of a closed episode without its closing date: up to the second "_".
std::optional<std::string> open_name(const std::string& name) {
  // With "2024-01-10_back_2024-03-01" the first "_" is at 10 and the second at 15, which gives
  // "2024-01-10_back". A name without "_" has no valid form and gives nothing.
  std::size_t first = name.find('_');
  if (first == std::string::npos) return std::nullopt;
  std::size_t second = name.find('_', first + 1);
  // A single "_" means there is no date part to cut, so "2024-01-10_back" comes back whole.
  return second == std::string::npos ? name : name.substr(0, second);
}

// Shared by closing and reopening: a closed_date means close, an absent one means reopen. It
// refuses what does not fit the stored state, then writes the record, retags the reports and
// renames the folder, and answers with the new episode name.
Result<std::string> change_closed_state(const Where& w, const std::string& patient, const std::string& episode,
                                        const std::string& new_name, const std::optional<std::string>& closed_date) {
  fs::path folder = reports::episode_dir(w.root, patient, w.specialty, episode);
  // Held over the state test and the write, so that two closings of one episode cannot both find
  // it open.
  auto lock = MV_TRY(frontmatter::FileLock::take(w.root, folder / std::string(reports::kEpisodeFile)));
  auto md = MV_TRY(reports::load_episode_metadata(folder));
  if (!md) return core::fail(MavrelError::file_not_found("Episode metadata not found"));
  // The state is read from the record, not from the folder name, so a name that merely looks
  // closed does not count.
  if (closed_date && (md)->closed_date) return core::fail(MavrelError::validation("Episode is already closed"));
  if (!closed_date && !(md)->closed_date) return core::fail(MavrelError::validation("Episode is not closed"));
  // Asked before the first write, so that a rename that is refused leaves the record and the
  // reports as they were.
  MV_TRY_VOID(reports::check_episode_folder_rename(w.root, patient, w.specialty, episode, new_name));
  (md)->closed_date = closed_date;
  (md)->updated_at = core::unix_seconds_now();
  // Written into the folder under its old name; the rename below then carries the record along.
  MV_TRY_VOID(reports::write_episode_metadata(folder, *md));
  // Must come before the rename, because the reports are still found under the old episode name.
  MV_TRY_VOID(reports::retag_episode_reports(w.root, patient, w.specialty, episode, new_name));
  // Last, since the steps above address the folder by its old name.
  MV_TRY_VOID(reports::rename_episode_folder(w.root, patient, w.specialty, episode, new_name));
  return new_name;
}

Result<std::string> close_episode(const lib::App&, std::string patient, std::string episode, opt specialty,
                                  std::string closed_date, opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}}, specialty, vault_path,
                           SpecialtyRule::Default));
  // Closing "2024-01-10_back" on "2024-03-01" gives "2024-01-10_back_2024-03-01"; open_name()
  // undoes this by cutting at the second "_".
  std::string new_name = episode + "_" + closed_date;
  // The closing date was not among the names given to the prologue, so it is tested here as part
  // of the complete folder name, before that name is used on disk.
  MV_TRY_VOID(core::validate_path_segment(new_name, "New episode name"));
  auto r = MV_TRY(change_closed_state(w, patient, episode, new_name, closed_date));
  return r;
}

Result<std::string> reopen_episode(const lib::App&, std::string patient, std::string episode, opt specialty,
                                   opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}}, specialty, vault_path,
                           SpecialtyRule::Default));
  auto name = open_name(episode);
  // Reached when the name holds no "_" at all. A name with one "_" goes on unchanged, and the
  // stored state then decides whether there is anything to reopen.
  if (!name) return core::fail(MavrelError::validation("Invalid episode name format"));
  // The empty closing date selects reopening and is also what gets stored, which clears the old
  // date.
  auto r = MV_TRY(change_closed_state(w, patient, episode, *name, std::nullopt));
  return r;
}

core::Status rename_episode(const lib::App&, std::string patient, std::string old_name, std::string new_name,
                            opt specialty, opt vault_path) {
  auto w =
      MV_TRY(prologue({{&patient, "Patient name"}, {&old_name, "Old episode name"}, {&new_name, "New episode name"}},
                      specialty, vault_path, SpecialtyRule::Default));
  // Same order as in change_closed_state(): ask whether the rename can go ahead, retag the reports
  // while the old path still holds, and move the folder last. The episode record itself is not
  // rewritten here.
  MV_TRY_VOID(reports::check_episode_folder_rename(w.root, patient, w.specialty, old_name, new_name));
  MV_TRY_VOID(reports::retag_episode_reports(w.root, patient, w.specialty, old_name, new_name));
  return reports::rename_episode_folder(w.root, patient, w.specialty, old_name, new_name);
}

core::Status delete_episode(const lib::App&, std::string patient, std::string episode, opt specialty, opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}, {&episode, "Episode name"}}, specialty, vault_path,
                           SpecialtyRule::Default));
  // Removes the episode under the settled specialty. When none was sent that is the default
  // specialty, so an episode elsewhere must be named with its own.
  return reports::delete_episode_folder(w.root, patient, w.specialty, episode);
}

// ---- Person folders ----------------------------------------------------------------------

core::Status rename_patient(const lib::App&, std::string old_name, std::string new_name, opt vault_path) {
  // A person folder lies above the specialties, so none is passed and Where keeps its specialty
  // empty.
  auto w = MV_TRY(prologue({{&old_name, "Old patient name"}, {&new_name, "New patient name"}}, std::nullopt, vault_path,
                           SpecialtyRule::None));
  return reports::rename_patient_folder(w.root, old_name, new_name);
}

core::Status delete_patient(const lib::App&, std::string patient, opt vault_path) {
  // The name is tested before it is used to build the path of the folder to delete.
  auto w = MV_TRY(prologue({{&patient, "Patient name"}}, std::nullopt, vault_path, SpecialtyRule::None));
  return reports::delete_patient_folder(w.root, patient);
}

// ---- Episode references ------------------------------------------------------------------

core::Status add_episode_reference(const lib::App&, std::string patient, std::string episode, opt specialty,
                                   std::string ref_specialty, std::string ref_episode, opt note, opt vault_path) {
  // The reference's specialty and episode are held to the same rule as real folder names, although
  // they are only stored here. Whether the episode they name exists is not checked in this
  // handler.
  auto w = MV_TRY(prologue({{&patient, "Patient name"},
                            {&episode, "Episode name"},
                            {&ref_specialty, "Reference specialty"},
                            {&ref_episode, "Reference episode"}},
                           specialty, vault_path, SpecialtyRule::Default));
  // Covers the load, the duplicate test and the save, so that two additions at the same time do
  // not lose one another.
  auto lock = MV_TRY(frontmatter::FileLock::take(
      w.root, reports::episode_dir(w.root, patient, w.specialty, episode) / std::string(reports::kEpisodeFile)));
  auto md = MV_TRY(reports::load_episode_metadata_required(w.root, patient, w.specialty, episode));
  // Adding a reference twice succeeds without writing: the update time stays as it was, and a
  // different note sent the second time is dropped. Specialty and episode together identify a
  // reference.
  for (const auto& r : md.references)
    if (r.specialty == ref_specialty && r.episode == ref_episode) return {};
  md.references.push_back({ref_specialty, ref_episode, not_blank(std::move(note))});
  md.updated_at = core::unix_seconds_now();
  return reports::save_episode_metadata_at(w.root, patient, w.specialty, episode, md);
}

// Removes the references that match both specialty and episode. The note plays no part in the
// match.
core::Status remove_episode_reference(const lib::App&, std::string patient, std::string episode, opt specialty,
                                      std::string ref_specialty, std::string ref_episode, opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"},
                            {&episode, "Episode name"},
                            {&ref_specialty, "Reference specialty"},
                            {&ref_episode, "Reference episode"}},
                           specialty, vault_path, SpecialtyRule::Default));
  auto lock = MV_TRY(frontmatter::FileLock::take(
      w.root, reports::episode_dir(w.root, patient, w.specialty, episode) / std::string(reports::kEpisodeFile)));
  auto md = MV_TRY(reports::load_episode_metadata_required(w.root, patient, w.specialty, episode));
  // Kept to tell whether the erase below found a match.
  std::size_t before = md.references.size();
  std::erase_if(md.references, [&](const reports::EpisodeReference& r) {
    return r.specialty == ref_specialty && r.episode == ref_episode;
  });
  // Nothing matched, so the record is not written and its update time does not move; removing a
  // missing reference counts as success.
  if (md.references.size() == before) return {};
  md.updated_at = core::unix_seconds_now();
  return reports::save_episode_metadata_at(w.root, patient, w.specialty, episode, md);
}

// ---- Vault-wide views ----------------------------------------------------------------------

Result<core::DeclaredJson<VaultIndexShape>> get_vault_index(const lib::App&, opt vault_path) {
  // No names to test: the prologue serves only to resolve the root and create it when missing.
  auto w = MV_TRY(prologue({}, std::nullopt, vault_path, SpecialtyRule::None));
  auto index = MV_TRY(reports::build_vault_index(w.root));
  return core::DeclaredJson<VaultIndexShape>{std::move(index)};
}

// The persons of the index without their episodes' contents, for a first view of a large vault.
// Each fresh read is kept in the cache folder for the next start.
Result<core::DeclaredJson<VaultIndexShape>> get_vault_persons(const lib::App&, opt vault_path) {
  auto w = MV_TRY(prologue({}, std::nullopt, vault_path, SpecialtyRule::None));
  auto index = MV_TRY(reports::build_vault_persons(w.root));
  // Must stay before the return, which moves the index away. Without a cache folder the step is
  // skipped and the answer is the same.
  if (auto cache = core::app_cache_dir()) reports::store_persons_cache(*cache, w.root, index);
  return core::DeclaredJson<VaultIndexShape>{std::move(index)};
}

// The persons index of the vault's last fresh read on this machine, or null when there is none:
// shown at start until get_vault_persons answers.
Result<lib::WrittenJson<VaultIndexShape>> get_cached_vault_persons(const lib::App&, opt vault_path) {
  auto w = MV_TRY(prologue({}, std::nullopt, vault_path, SpecialtyRule::None));
  auto cache = core::app_cache_dir();
  if (!cache) return lib::WrittenJson<VaultIndexShape>{};
  // The stored index is handed on as text and is not parsed here. Unlike get_vault_persons(), this
  // does not walk the person folders.
  auto index = reports::load_persons_cache(*cache, w.root);
  return lib::WrittenJson<VaultIndexShape>{index ? std::move(*index) : std::string()};
}

// One person's whole index entry, or null when the person folder is not there.
Result<std::optional<core::DeclaredJson<VaultPersonShape>>> get_person_index(const lib::App&, std::string patient,
                                                                             opt vault_path) {
  auto w = MV_TRY(prologue({{&patient, "Patient name"}}, std::nullopt, vault_path, SpecialtyRule::None));
  auto entry = MV_TRY(reports::build_person_index(w.root, patient));
  // A JSON null from the builder becomes an empty optional, so a missing folder is an ordinary
  // answer and not an error.
  if (entry.is_null()) return std::nullopt;
  return core::DeclaredJson<VaultPersonShape>{std::move(entry)};
}

// Supplies the two lookups with which the in-progress listing is annotated: a person's company
// links and the facts of the organisations. The callbacks return plain fact structs, so the code
// that uses them does not handle person or company records.
reports::AnnotationSources organisation_sources() {
  reports::AnnotationSources s;
  s.person_companies = [](const fs::path& root,
                          const std::string& patient) -> std::optional<std::vector<reports::CompanyLinkFacts>> {
    auto person = person::load_person(root, patient);
    // A person who cannot be loaded and one who has no record both give nothing. A person without
    // companies gives an empty list, which is a different answer.
    if (!person || !*person) return std::nullopt;
    std::vector<reports::CompanyLinkFacts> links;
    for (const auto& l : (*person)->companies) links.push_back({l.name, l.relationship, l.active});
    return links;
  };
  s.organisations = [](const fs::path& root) {
    std::vector<reports::OrganisationFacts> out;
    auto all = companies::load_companies(root);
    // When the companies cannot be loaded the list stays empty, so the listing still appears,
    // without organisation facts.
    if (!all) return out;
    for (const auto& c : *all) {
      reports::OrganisationFacts f;
      f.name = c.name;
      f.refers_through_arbodienst = c.referral_type == companies::ReferralType::Arbodienst;
      f.referral_agency_name = c.referral_agency_name;
      // The deadline is worked out with the full company list at hand, not from the one company
      // alone, so do not pass a filtered list.
      f.deadline_hours = companies::effective_deadline_hours(c, *all);
      out.push_back(std::move(f));
    }
    return out;
  };
  return s;
}

Result<lib::Listing<reports::InProgressReport>> get_in_progress_reports(const lib::App& app, opt vault_path) {
  auto w = MV_TRY(prologue({}, std::nullopt, vault_path, SpecialtyRule::None));
  // The statuses are read once the start-up recovery of the vault is over, and the reports that
  // a run which is over left "generating" are marked from this read.
  jobs::startup_recovery(app).settle(app, w.root);
  // Must follow the settling above; a scan made earlier could list statuses that the recovery is
  // still about to change.
  auto items = reports::scan_unreleased_reports(w.root);
  // Works on the items just scanned and comes before the annotation, so that the listing is
  // annotated after recovery has dealt with it.
  jobs::recover_listed_reports(app, w.root, items);
  reports::annotate_in_progress_reports(w.root, items, organisation_sources());
  return lib::Listing<reports::InProgressReport>{std::move(items)};
}

// Read through the program's cache of the reports' calendar fields: only reports whose stat
// changed since the last listing of the vault are read again. The fields are also kept in the
// cache folder, so that the first listing after a start reads only what changed meanwhile; they
// are written there after the answer, on a task of their own. With `fromDate` and/or `toDate`
// only the entries of those days are listed (the calendar asks for the days in view first);
// every report's stat is checked all the same, so that such a listing is as fresh as the whole.
Result<lib::WrittenListing<reports::AppointmentEntry>> list_appointments(const lib::App& app, opt from_date,
                                                                         opt to_date, opt vault_path) {
  // Before the prologue, so that bad dates are refused before the vault folder is looked for or
  // created.
  auto dates = MV_TRY(reports::appointment_dates(from_date, to_date));
  auto w = MV_TRY(prologue({}, std::nullopt, vault_path, SpecialtyRule::None));
  // One cache in the app's state serves all calls. The callbacks and the save task below hold this
  // pointer, so the cache has to outlive them.
  auto* cache = &app.state().get<reports::AppointmentCache>();
  // Runs one listing through the cache: load the kept fields, list, then save in the background.
  // It captures by value because it is called through the returned object, after this function's
  // locals are gone. The parameter is generic since the two ways of listing return different
  // types.
  auto through_cache = [app, cache, root = w.root](auto list) {
    auto cache_dir = core::app_cache_dir();
    // Comes before the listing, which can then use the stored fields instead of reading those
    // reports again.
    if (cache_dir) cache->load(*cache_dir, root);
    auto listing = list(*cache, root);
    // Spawned after the listing, so that what it has just refreshed is saved too. The task owns
    // copies of the folder and the root, as it may run after this call has ended.
    if (cache_dir) app.runtime().spawn([cache, dir = *cache_dir, root] { cache->save(dir, root); });
    return listing;
  };
  // Two ways to the same listing: the first callback collects entries, the second writes them out.
  // Both apply the same dates, so a change to the filter must hold for both.
  return lib::WrittenListing<reports::AppointmentEntry>{
      [through_cache, dates] {
        return through_cache([&dates](auto& c, const fs::path& r) { return c.collect(r, dates); });
      },
      [through_cache, dates] {
        return through_cache([&dates](auto& c, const fs::path& r) { return c.write(r, dates); });
      }};
}

Result<std::vector<reports::DossierEntry>> get_dossier_context(const lib::App&, std::string patient, opt specialty,
                                                               opt episode, opt filename,
                                                               std::optional<bool> include_references, opt vault_path) {
  // Episode and file name are optional; given() turns an absent one into null, which the prologue
  // skips.
  auto w =
      MV_TRY(prologue({{&patient, "Patient name"}, {given(episode), "Episode name"}, {given(filename), "Filename"}},
                      specialty, vault_path, SpecialtyRule::None));
  // The specialty goes on as it was sent, not from Where, so that an absent one stays absent and
  // does not become an empty name. References are included unless the caller sends false.
  auto list = MV_TRY(
      reports::build_dossier_context(w.root, patient, specialty, episode, filename, include_references.value_or(true)));
  return list;
}

Result<std::vector<reports::DossierEntry>> get_dossier_context_by_scope(const lib::App&, std::string company_name,
                                                                        opt department,
                                                                        std::optional<bool> include_sub_departments,
                                                                        opt from_date, opt to_date, opt vault_path) {
  // The prologue is not used: the root is resolved but not created, and company and department are
  // not tested as path segments. Do not build a path from them here.
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  // The callback gives the company links of one person folder. Sub-departments are included unless
  // the caller sends false.
  auto list = reports::dossier_by_scope(
      root, company_name, department, include_sub_departments.value_or(true), from_date, to_date,
      [](const fs::path& r, const std::string& folder) -> Result<std::optional<std::vector<reports::ScopeLink>>> {
        // A load error leaves the callback as an error, unlike in organisation_sources(), where it
        // counts as no data. The explicit return type of the lambda is what lets this early return
        // and the optional below share one type.
        auto person = MV_TRY(person::load_person(r, folder));
        // No person record is a valid answer and differs from a record with no companies, which
        // gives an empty list.
        if (!person) return std::optional<std::vector<reports::ScopeLink>>();
        std::vector<reports::ScopeLink> links;
        for (const auto& l : (person)->companies) links.push_back({l.name, l.department});
        return std::optional<std::vector<reports::ScopeLink>>(std::move(links));
      },
      specialties::primary_specialty_name(root));
  if (!list) return core::fail(std::move(list.error()));
  return list;
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> reports_commands() {
  using lib::arg;
  using lib::command;
  using lib::group;
  using lib::member;
  using lib::Mode;
  using S = std::string;
  using O = std::optional<std::string>;
  // The page calls by these names and keys. The arg lists follow the parameter order of their
  // handlers, while the group entries bind a key to a struct field, so their order carries no such
  // meaning. A new field in one of the argument structs also needs its member here, or it keeps
  // its initial value.
  return {
      command("save_report", Mode::Task, &save_report,
              group(member("title", &SaveReportArgs::title), member("content", &SaveReportArgs::content),
                    member("reportType", &SaveReportArgs::report_type),
                    member("patientName", &SaveReportArgs::patient_name),
                    member("episodeName", &SaveReportArgs::episode_name),
                    member("specialty", &SaveReportArgs::specialty), member("vaultPath", &SaveReportArgs::vault_path),
                    member("id", &SaveReportArgs::id), member("reportDate", &SaveReportArgs::report_date),
                    member("authorSpecialty", &SaveReportArgs::author_specialty),
                    member("authorName", &SaveReportArgs::author_name),
                    member("recordingFilename", &SaveReportArgs::recording_filename),
                    member("attachmentFilename", &SaveReportArgs::attachment_filename),
                    member("displayFilename", &SaveReportArgs::display_filename),
                    member("appointmentDatetime", &SaveReportArgs::appointment_datetime),
                    member("caseDetails", &SaveReportArgs::case_details), member("module", &SaveReportArgs::module),
                    member("promptHash", &SaveReportArgs::prompt_hash),
                    member("modelProfile", &SaveReportArgs::model_profile))),
      command("get_report_content", Mode::Task, &get_report_content, arg<S>("patient"), arg<S>("episode"),
              arg<O>("specialty"), arg<S>("filename"), arg<O>("vaultPath")),
      command("update_report_content", Mode::Task, &update_report_content, arg<S>("patient"), arg<S>("episode"),
              arg<O>("specialty"), arg<S>("filename"), arg<S>("content"), arg<O>("vaultPath")),
      command("get_episode_reports_metadata", Mode::Task, &get_episode_reports_metadata, arg<S>("patient"),
              arg<S>("episode"), arg<O>("specialty"), arg<O>("vaultPath")),
      command("get_latest_consultation_context", Mode::Task, &get_latest_consultation_context, arg<S>("patient"),
              arg<S>("episode"), arg<O>("specialty"), arg<O>("vaultPath")),
      command("delete_vault_file", Mode::Task, &delete_vault_file, arg<S>("patient"), arg<S>("episode"),
              arg<O>("specialty"), arg<S>("filename"), arg<O>("vaultPath")),
      command("rename_vault_file", Mode::Task, &rename_vault_file, arg<S>("patient"), arg<S>("episode"),
              arg<O>("specialty"), arg<S>("oldFilename"), arg<S>("newFilename"), arg<O>("vaultPath")),
      command("release_report", Mode::Task, &release_report, arg<S>("patient"), arg<S>("episode"), arg<O>("specialty"),
              arg<S>("filename"), arg<O>("vaultPath")),
      command("update_appointment_datetime", Mode::Task, &update_appointment_datetime, arg<S>("patient"),
              arg<S>("episode"), arg<O>("specialty"), arg<S>("filename"), arg<O>("appointmentDatetime"),
              arg<O>("vaultPath")),
      command("update_report_work_capacity", Mode::Task, &update_report_work_capacity,
              group(member("patient", &WorkCapacityArgs::patient), member("episode", &WorkCapacityArgs::episode),
                    member("specialty", &WorkCapacityArgs::specialty), member("filename", &WorkCapacityArgs::filename),
                    member("hoursLimitation", &WorkCapacityArgs::hours_limitation),
                    member("workResumption", &WorkCapacityArgs::work_resumption),
                    member("limitations", &WorkCapacityArgs::limitations),
                    member("vaultPath", &WorkCapacityArgs::vault_path),
                    member("extractionModule", &WorkCapacityArgs::extraction_module),
                    member("extractionPromptHash", &WorkCapacityArgs::extraction_prompt_hash),
                    member("extractionModelProfile", &WorkCapacityArgs::extraction_model_profile))),
      command("get_episode_metadata", Mode::Task, &get_episode_metadata, arg<S>("patient"), arg<S>("episode"),
              arg<O>("specialty"), arg<O>("vaultPath")),
      command("save_episode_metadata", Mode::Task, &save_episode_metadata,
              group(member("patient", &EpisodeMetadataArgs::patient), member("episode", &EpisodeMetadataArgs::episode),
                    member("specialty", &EpisodeMetadataArgs::specialty),
                    member("firstSickDayDate", &EpisodeMetadataArgs::first_sick_day_date),
                    member("isPreventative", &EpisodeMetadataArgs::is_preventative),
                    member("patientInfo", &EpisodeMetadataArgs::patient_info),
                    member("personId", &EpisodeMetadataArgs::person_id),
                    member("companyName", &EpisodeMetadataArgs::company_name),
                    member("vaultPath", &EpisodeMetadataArgs::vault_path))),
      command("close_episode", Mode::Task, &close_episode, arg<S>("patient"), arg<S>("episode"), arg<O>("specialty"),
              arg<S>("closedDate"), arg<O>("vaultPath")),
      command("reopen_episode", Mode::Task, &reopen_episode, arg<S>("patient"), arg<S>("episode"), arg<O>("specialty"),
              arg<O>("vaultPath")),
      command("rename_episode", Mode::Task, &rename_episode, arg<S>("patient"), arg<S>("oldName"), arg<S>("newName"),
              arg<O>("specialty"), arg<O>("vaultPath")),
      command("delete_episode", Mode::Task, &delete_episode, arg<S>("patient"), arg<S>("episode"), arg<O>("specialty"),
              arg<O>("vaultPath")),
      command("rename_patient", Mode::Task, &rename_patient, arg<S>("oldName"), arg<S>("newName"), arg<O>("vaultPath")),
      command("delete_patient", Mode::Task, &delete_patient, arg<S>("patient"), arg<O>("vaultPath")),
      command("add_episode_reference", Mode::Task, &add_episode_reference, arg<S>("patient"), arg<S>("episode"),
              arg<O>("specialty"), arg<S>("refSpecialty"), arg<S>("refEpisode"), arg<O>("note"), arg<O>("vaultPath")),
      command("remove_episode_reference", Mode::Task, &remove_episode_reference, arg<S>("patient"), arg<S>("episode"),
              arg<O>("specialty"), arg<S>("refSpecialty"), arg<S>("refEpisode"), arg<O>("vaultPath")),
      command("get_vault_index", Mode::Task, &get_vault_index, arg<O>("vaultPath")),
      command("get_vault_persons", Mode::Task, &get_vault_persons, arg<O>("vaultPath")),
      command("get_cached_vault_persons", Mode::Task, &get_cached_vault_persons, arg<O>("vaultPath")),
      command("get_person_index", Mode::Task, &get_person_index, arg<S>("patient"), arg<O>("vaultPath")),
      command("get_in_progress_reports", Mode::Task, &get_in_progress_reports, arg<O>("vaultPath")),
      command("list_appointments", Mode::Task, &list_appointments, arg<O>("fromDate"), arg<O>("toDate"),
              arg<O>("vaultPath")),
      command("get_dossier_context", Mode::Task, &get_dossier_context, arg<S>("patient"), arg<O>("specialty"),
              arg<O>("episode"), arg<O>("filename"), arg<std::optional<bool>>("includeReferences"),
              arg<O>("vaultPath")),
      command("get_dossier_context_by_scope", Mode::Task, &get_dossier_context_by_scope, arg<S>("companyName"),
              arg<O>("department"), arg<std::optional<bool>>("includeSubDepartments"), arg<O>("fromDate"),
              arg<O>("toDate"), arg<O>("vaultPath")),
  };
}

}  // namespace mv::commands
