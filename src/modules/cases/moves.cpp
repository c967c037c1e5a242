/*
 * Moves episodes, reports, recordings and consultations between the folders of one person by
 * renaming them. A move checks its names, resolves the vault root, builds both paths, has
 * `check_move` test them and then renames without replacing anything. Moving an episode or a
 * report also rewrites the location lines in report front matter and remembers the old bytes in
 * `done`. When a later step fails, those bytes are put back first and the renames are reversed
 * after that, because the remembered paths lie at the destination.
 */
#include "modules/cases/moves.h"

#include <ranges>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/cases/fs_ops.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/frontmatter/line_rewrite.h"
#include "modules/frontmatter/split.h"
#include "modules/specialties/builtin.h"

namespace mv::cases {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReportFolders[] = {"Reports", "reports"};

core::Status check(std::string_view value, std::string_view label) { return core::validate_path_segment(value, label); }

// Whether the extension after the last "." is exactly "md" (".md" alone has none).
bool has_md_extension(std::string_view name) {
  auto dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "md";
}

// The hidden job file of a report: "." + the name without its last extension + ".job.json".
std::string job_file_name(std::string_view report) {
  // Only the last extension is cut: "scan.v2.md" gives ".scan.v2.job.json".
  auto dot = report.rfind('.');
  std::string_view stem = (dot == std::string_view::npos || dot == 0) ? report : report.substr(0, dot);
  return "." + std::string(stem) + ".job.json";
}

core::MavrelError rename_error(const std::error_code& ec) { return core::MavrelError::rename(core::io_error_text(ec)); }

// A report file's bytes before this move rewrote it, to put back when the move is undone.
struct Rewritten {
  fs::path vault;
  // The path after the rename, so `restore` has to run while the item is still at its destination.
  fs::path path;
  std::string original;
};

// Puts the original bytes back, the last rewrite first. Failures are not reported: the undo
// does what it can.
void restore(const std::vector<Rewritten>& done) {
  // Going backwards matters if a file was rewritten twice: its oldest bytes are then the last to
  // be written.
  for (const auto& r : std::views::reverse(done)) (void)frontmatter::write_atomic(r.vault, r.path, r.original);
}

// Rewrites the "specialty:" (and, when given, "episode:") lines of one report in place.
core::Status rewrite_location(const fs::path& vault, const fs::path& file, std::optional<std::string_view> specialty,
                              std::optional<std::string_view> episode, std::vector<Rewritten>& done) {
  // Held from the read to the write, so a save by another lock holder cannot fall between them and
  // be lost.
  auto lock = MV_TRY(frontmatter::FileLock::take(vault, file));
  auto text = core::read_text_file(file);
  if (!text) return core::fail(core::MavrelError::file_read(core::path_display(file) + ": " + text.error().text()));
  auto next = frontmatter::rewrite_frontmatter_location(*text, specialty, episode);
  // Nothing to rewrite: the file is not touched and gets no entry in `done`.
  if (!next) return {};
  if (auto ok = frontmatter::write_atomic(vault, file, *next); !ok) return ok;
  // Added only after the write succeeded, so an undo touches no file that this move left alone.
  done.push_back({vault, file, std::move(*text)});
  return {};
}

// The "specialty:" line of every report of an episode folder.
core::Status rewrite_episode_reports_specialty(const fs::path& vault, const fs::path& episode,
                                               std::string_view specialty, std::vector<Rewritten>& done) {
  for (std::string_view folder_name : kReportFolders) {
    fs::path folder = episode / folder_name;
    // An episode need not have either folder. One that exists but cannot be listed is an error,
    // since its reports would keep the old specialty.
    if (!path_exists(folder)) continue;
    std::vector<std::string> names;
    if (auto ec = list_names(folder, names)) {
      return core::fail(
          core::MavrelError::directory("read " + core::path_display(folder) + ": " + core::io_error_text(ec)));
    }
    for (const auto& name : names) {
      if (!has_md_extension(name)) continue;
      // Stops at the first failure; the reports already rewritten are in `done` for the caller to
      // restore.
      if (auto ok = rewrite_location(vault, folder / name, specialty, std::nullopt, done); !ok) return ok;
    }
  }
  return {};
}

}  // namespace

// Tests a move and prepares its destination; the renaming is left to the caller. The pair returned
// is the two arguments unchanged.
core::Result<std::pair<fs::path, fs::path>> check_move(const fs::path& source, const fs::path& destination) {
  // Comes first because equal paths would otherwise be reported as a name clash at the
  // destination.
  if (source == destination) return core::fail(core::MavrelError::validation("Source and destination are the same"));
  if (!path_exists(source))
    return core::fail(core::MavrelError::file_not_found("Source not found: " + core::path_display(source)));
  // Gives a readable message for the usual clash. An item that appears after this test is still
  // caught by the callers, whose rename does not replace a target.
  if (path_exists(destination)) {
    return core::fail(core::MavrelError::validation("An item with the same name already exists at the destination: " +
                                                    core::path_display(destination)));
  }
  fs::path parent = destination.parent_path();
  // A destination that is a bare name has an empty parent, and then there is no folder to make.
  // Folders are created only after the tests above, so a refused move leaves none behind.
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      return core::fail(core::MavrelError::directory("Failed to create destination parent " +
                                                     core::path_display(parent) + ": " + core::io_error_text(ec)));
    }
  }
  return std::pair<fs::path, fs::path>(source, destination);
}

// Scans the front matter line by line instead of parsing it as YAML, so only a key at the very
// start of a line counts. An unreadable file or one without front matter simply has no linked
// recording.
std::optional<std::string> linked_recording_of_report(const fs::path& report) {
  auto text = core::read_text_file(report);
  if (!text) return std::nullopt;
  auto split = frontmatter::split_frontmatter(*text);
  if (!split) return std::nullopt;
  std::string_view fm = split->frontmatter;
  while (!fm.empty()) {
    auto nl = fm.find('\n');
    std::string_view line = fm.substr(0, nl);
    // The last line may lack a newline; the rest is then set to empty, which ends the loop.
    fm = nl == std::string_view::npos ? std::string_view() : fm.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.starts_with("recording:")) continue;
    // "recording:" is 10 characters long. The line `recording: "visit 1.m4a"` leaves the quoted
    // name after the trim, and the next step strips the quotes to give `visit 1.m4a`.
    std::string_view value = core::trim_white_space(line.substr(10));
    // Two characters are required so that a lone quote is not taken for both the opening and the
    // closing one.
    if (value.size() >= 2 &&
        ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\''))) {
      value = value.substr(1, value.size() - 2);
    }
    // The first "recording:" line decides: when it is empty, later ones are not looked at.
    if (value.empty()) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

core::Result<std::string> move_episode(const EpisodeMove& m) {
  MV_TRY_VOID(check(m.patient, "Patient name"));
  MV_TRY_VOID(check(m.episode, "Episode name"));
  MV_TRY_VOID(check(m.to_specialty, "Destination specialty"));
  if (m.from_specialty) {
    MV_TRY_VOID(check(*m.from_specialty, "Source specialty"));
  }
  auto root = MV_TRY(core::resolve_vault_root(m.vault_path));
  // Without a source specialty the episode is looked for under the vault's primary one.
  std::string from = m.from_specialty ? *m.from_specialty : specialties::primary_specialty_name(root);
  if (from == m.to_specialty) {
    return core::fail(core::MavrelError::validation("Source and destination specialty are the same"));
  }
  fs::path person = root / m.patient;
  auto paths = MV_TRY(check_move(person / from / m.episode, person / m.to_specialty / m.episode));
  const auto& [source, destination] = paths;
  // The folder moves as a whole, with everything in it. The reports are rewritten afterwards, so a
  // failed rename leaves their text unchanged.
  if (auto ec = rename_no_replace(source, destination)) return core::fail(rename_error(ec));
  std::vector<Rewritten> done;
  if (auto ok = rewrite_episode_reports_specialty(root, destination, m.to_specialty, done); !ok) {
    // Must precede the rename back, as the entries in `done` point into `destination`.
    restore(done);
    (void)rename_no_replace(destination, source);
    return core::fail(std::move(ok.error()));
  }
  return m.patient + "/" + m.to_specialty + "/" + m.episode;
}

core::Result<std::string> move_report(const ItemMove& m) {
  MV_TRY_VOID(check(m.patient, "Patient name"));
  MV_TRY_VOID(check(m.from_episode, "Source episode"));
  MV_TRY_VOID(check(m.to_episode, "Destination episode"));
  MV_TRY_VOID(check(m.to_specialty, "Destination specialty"));
  MV_TRY_VOID(check(m.name, "Filename"));
  if (m.from_specialty) {
    MV_TRY_VOID(check(*m.from_specialty, "Source specialty"));
  }
  auto root = MV_TRY(core::resolve_vault_root(m.vault_path));
  std::string from = m.from_specialty ? *m.from_specialty : specialties::primary_specialty_name(root);
  fs::path source_episode = root / m.patient / from / m.from_episode;
  fs::path dest_episode = root / m.patient / m.to_specialty / m.to_episode;

  // Stands when no candidate holds the file; `check_move` then reports the source as not found.
  std::string_view sub = "Reports";
  for (std::string_view candidate :
       {std::string_view("Reports"), std::string_view("reports"), std::string_view("Recordings")}) {
    // The first match wins, so a name present in both "Reports" and "Recordings" is taken from
    // "Reports".
    if (path_exists(source_episode / candidate / m.name)) {
      sub = candidate;
      break;
    }
  }
  // A report from "reports" lands in "Reports": the lower-case folder is read but not carried
  // over.
  std::string_view dest_sub = sub == "Recordings" ? "Recordings" : "Reports";
  fs::path source = source_episode / sub / m.name;
  fs::path destination = dest_episode / dest_sub / m.name;
  bool is_report = has_md_extension(m.name);

  // The recording the report names follows it when it lies in the source "Recordings".
  std::optional<std::pair<fs::path, fs::path>> recording;
  if (is_report) {
    // The name comes from the report's text and is about to become part of a path, so it must pass
    // the same check as the parameters. One that fails counts as no link, and the report moves
    // alone.
    if (auto name = linked_recording_of_report(source); name && check(*name, "Recording")) {
      fs::path rec_source = source_episode / "Recordings" / *name;
      // A recording that is named but not present does not hold up the report.
      if (path_exists(rec_source)) {
        fs::path rec_dest = dest_episode / "Recordings" / *name;
        // Clashes of the recording, the report and the job file are all looked for before the
        // first rename, so a refusal here needs no undo.
        if (path_exists(rec_dest)) {
          return core::fail(core::MavrelError::validation(
              "A linked recording with the same name already exists at the destination: " +
              core::path_display(rec_dest)));
        }
        std::error_code ec;
        fs::create_directories(rec_dest.parent_path(), ec);
        if (ec) {
          return core::fail(core::MavrelError::directory("Failed to create destination Recordings folder " +
                                                         core::path_display(rec_dest.parent_path()) + ": " +
                                                         core::io_error_text(ec)));
        }
        recording.emplace(std::move(rec_source), std::move(rec_dest));
      }
    }
  }

  MV_TRY_VOID(check_move(source, destination));

  // The report's job file travels with it.
  std::optional<std::pair<fs::path, fs::path>> job;
  if (is_report) {
    fs::path job_source = source.parent_path() / job_file_name(m.name);
    if (path_exists(job_source)) {
      fs::path job_dest = destination.parent_path() / job_file_name(m.name);
      if (path_exists(job_dest)) {
        return core::fail(core::MavrelError::validation(
            "An item with the same name already exists at the destination: " + core::path_display(job_dest)));
      }
      job.emplace(std::move(job_source), std::move(job_dest));
    }
  }

  // From here on things change on disk: report, job file, front matter, then recording. A step
  // that fails takes back the ones before it.
  if (auto ec = rename_no_replace(source, destination)) return core::fail(rename_error(ec));
  // `job` may be read only when `job_moved` is true. The recording has no part in this, because
  // its rename is the last step that can fail.
  auto undo = [&](const std::vector<Rewritten>& done, bool job_moved) {
    restore(done);
    if (job_moved) (void)rename_no_replace(job->second, job->first);
    (void)rename_no_replace(destination, source);
  };
  if (job) {
    if (auto ec = rename_no_replace(job->first, job->second)) {
      // Nothing is rewritten yet and the job file stayed where it was, so only the report goes
      // back.
      undo({}, false);
      return core::fail(core::MavrelError::rename("Failed to move job file " + core::path_display(job->first) + ": " +
                                                  core::io_error_text(ec)));
    }
  }
  std::vector<Rewritten> done;
  if (is_report) {
    // Both lines are passed on, since the report may have changed its specialty, its episode or
    // both.
    if (auto ok = rewrite_location(root, destination, m.to_specialty, m.to_episode, done); !ok) {
      // Past the job step, a `job` that is set has also been moved, so its presence serves as the
      // flag.
      undo(done, job.has_value());
      return core::fail(std::move(ok.error()));
    }
  }
  if (recording) {
    if (auto ec = rename_no_replace(recording->first, recording->second)) {
      undo(done, job.has_value());
      return core::fail(core::MavrelError::rename(
          "Failed to move linked recording " + core::path_display(recording->first) + ": " + core::io_error_text(ec)));
    }
  }
  return core::path_display(destination);
}

namespace {

// The plain move: a single rename with no front matter to rewrite, so there is nothing to undo.
// `from_specialty` must be set by the caller, as no default is filled in here.
core::Result<std::string> move_item(const ItemMove& m, std::string_view name_label, std::string_view subfolder) {
  const std::string& from = *m.from_specialty;
  MV_TRY_VOID(check(m.patient, "Patient name"));
  MV_TRY_VOID(check(from, "Source specialty"));
  MV_TRY_VOID(check(m.from_episode, "Source episode"));
  MV_TRY_VOID(check(m.to_specialty, "Destination specialty"));
  MV_TRY_VOID(check(m.to_episode, "Destination episode"));
  MV_TRY_VOID(check(m.name, name_label));
  auto root = MV_TRY(core::resolve_vault_root(m.vault_path));
  fs::path source = root / m.patient / from / m.from_episode;
  fs::path destination = root / m.patient / m.to_specialty / m.to_episode;
  // An empty subfolder means that the item lies directly in the episode folder.
  if (!subfolder.empty()) {
    source /= subfolder;
    destination /= subfolder;
  }
  source /= m.name;
  destination /= m.name;
  MV_TRY_VOID(check_move(source, destination));
  if (auto ec = rename_no_replace(source, destination)) return core::fail(rename_error(ec));
  return core::path_display(destination);
}

}  // namespace

core::Result<std::string> move_recording(const ItemMove& m) { return move_item(m, "Filename", "Recordings"); }

// The item may be a file or a folder: the tests and the rename treat both alike.
core::Result<std::string> move_consultation(const ItemMove& m) { return move_item(m, "Consultation", ""); }

}  // namespace mv::cases
