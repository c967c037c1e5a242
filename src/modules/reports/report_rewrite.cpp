/*
 * Changes a report file in place: its YAML front matter is parsed into an ordered mapping, keys
 * are set or removed, and the whole text is written back. The single-report functions share one
 * path: locate finds the file, the lock is taken on that path, read_working splits and parses, and
 * write_mapping puts the text together again. They differ in what unparseable front matter means,
 * since some keep its text and replace only the body while others refuse. retag_episode_reports
 * goes over the episode's report folders and edits text instead of a mapping.
 */
#include "modules/reports/report_rewrite.h"

#include <iostream>

#include "core/clock.h"
#include "core/text.h"
#include "core/try.h"
#include "core/value.h"
#include "core/vault_path.h"
#include "core/yaml_emit.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/frontmatter/line_rewrite.h"
#include "modules/frontmatter/split.h"
#include "modules/reports/dir_walk.h"
#include "modules/reports/layout.h"

namespace mv::reports {

namespace fs = std::filesystem;
using core::MavrelError;
using core::Value;

namespace {

// The report's working form: its front matter as an ordered mapping (or the reader's
// message), the front-matter text as split and the body.
struct Working {
  fs::path path;
  // False for a file that is all body. The mapping is then empty but present, so this flag is what
  // tells such a file from one with a blank front-matter block.
  bool has_frontmatter = false;
  std::string frontmatter_text;
  std::string body;
  // Holds no value exactly when the front matter failed to parse or was not a mapping; parse_error
  // then says why.
  std::optional<Value> mapping;
  std::string parse_error;
};

core::Result<fs::path> locate(const fs::path& root, std::string_view p, std::string_view s, std::string_view e,
                              std::string_view filename) {
  // A report of a person removed since it was shown is told apart from a missing report.
  MV_TRY_VOID(core::require_person_folder(root, p));
  auto path = find_report_path(root, p, s, e, filename);
  if (!path) return core::fail(MavrelError::report_not_found(std::string(filename)));
  return std::move(*path);
}

// Fails only when the file cannot be read. YAML trouble comes back inside Working, so each caller
// can choose between keeping the text and refusing.
core::Result<Working> read_working(const fs::path& path, bool normalise_body) {
  auto text = MV_TRY(core::read_text_file(path));
  Working w;
  w.path = path;
  auto split = frontmatter::split_frontmatter(text);
  if (split) {
    w.has_frontmatter = true;
    w.frontmatter_text = std::string(split->frontmatter);
    std::string_view body = split->body;
    // write_mapping puts its own blank line before the body, so line breaks kept here would add to
    // that gap. A body of "\n\nText" becomes "Text".
    if (normalise_body)
      while (!body.empty() && (body.front() == '\r' || body.front() == '\n')) body.remove_prefix(1);
    w.body = std::string(body);
  } else {
    w.body = std::move(text);
  }
  // Missing or blank front matter counts as an empty mapping, not as an error, so setting a key on
  // a plain file gives it a front-matter block.
  if (core::trim_white_space(w.frontmatter_text).empty()) {
    w.mapping = Value::mapping();
    return w;
  }
  auto value = core::parse_yaml_value(w.frontmatter_text);
  if (!value) {
    w.parse_error = std::move(value.error());
  } else if (!value->is_mapping()) {
    // A list or a lone scalar is valid YAML but has no keys to set, so it takes the same route as
    // a syntax error.
    w.parse_error = "invalid type: " + core::describe_value(*value) + ", expected a YAML mapping";
  } else {
    w.mapping = std::move(*value);
  }
  return w;
}

void set_key(Value& m, std::string_view key, Value v) { m.set(Value(key), std::move(v)); }

// Removing a key moves the mapping's last entry into its place.
void remove_key(Value& m, std::string_view key) {
  auto& entries = m.as_mapping();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Value& k = entries[i].first;
    // YAML keys need not be strings; others are passed over before as_string is called.
    if (!k.is_string() || k.as_string() != key) continue;
    // Removing "b" from a, b, c, d leaves a, d, c. When the key is already last, the entry is not
    // moved onto itself, only popped.
    if (i + 1 != entries.size()) entries[i] = std::move(entries.back());
    entries.pop_back();
    return;
  }
}

// Emits before writing, so a mapping that cannot be emitted returns an error and leaves the file
// as it was.
core::Status write_mapping(const fs::path& root, const Working& w, const Value& m, std::string_view body) {
  auto yaml = core::emit_yaml(m);
  if (!yaml) return core::fail(core::error_from_yaml(std::move(yaml.error())));
  std::string text;
  // The opening fence is added only when the emitted YAML does not start with one, which avoids a
  // doubled "---".
  if (!yaml->starts_with("---")) text += "---\n";
  text += *yaml;
  // The closing fence has to stand on a line of its own, so the YAML must end in a line break
  // first.
  if (!text.ends_with("\n")) text += "\n";
  text += "---\n\n";
  text += body;
  return frontmatter::write_atomic(root, w.path, text);
}

}  // namespace

core::Result<bool> update_report_status(const fs::path& root, std::string_view patient, std::string_view specialty,
                                        std::string_view episode, std::string_view filename,
                                        std::optional<ReportStatus> status, const std::optional<std::string>& error,
                                        const std::optional<std::string>& new_body,
                                        const std::optional<Provenance>& provenance) {
  auto path = MV_TRY(locate(root, patient, specialty, episode, filename));
  auto lock = MV_TRY(frontmatter::FileLock::take(root, path));
  auto w = MV_TRY(read_working(path, true));
  // A view, not a copy: it points into new_body or w.body, and both outlive the write. A given
  // new_body is used as it stands, without the stripping that read_working does.
  std::string_view body = new_body ? std::string_view(*new_body) : std::string_view(w.body);

  if (!w.mapping) {
    std::cerr << "update_report_status: frontmatter of " << core::path_display(path) << " does not parse ("
              << w.parse_error << "); preserving it verbatim and skipping the status update\n";
    // Trailing line breaks are cut because the text below adds exactly one before the closing
    // fence. Front matter "a: [\n\n" is written as "---\na: [\n---\n\n" and then the body.
    std::string_view fm = w.frontmatter_text;
    while (!fm.empty() && (fm.back() == '\n' || fm.back() == '\r')) fm.remove_suffix(1);
    std::string text = "---\n" + std::string(fm) + "\n---\n\n" + std::string(body);
    MV_TRY_VOID(frontmatter::write_atomic(root, path, text));
    return true;
  }

  Value& m = *w.mapping;
  if (status)
    set_key(m, "status", std::string(core::enum_text(*status)));
  else
    remove_key(m, "status");
  if (error)
    set_key(m, "error", *error);
  else
    remove_key(m, "error");
  // Stamped on each parsed update, even when no other key changes.
  set_key(m, "updated_at", core::unix_seconds_now());
  // Given provenance overwrites the three keys. Without it they are removed only when the status
  // is Failed and the body is blank, as there is no text left for them to describe. A failed run
  // that leaves earlier text in place keeps the keys of that text.
  if (provenance) {
    set_key(m, "module", provenance->module);
    set_key(m, "prompt_hash", provenance->prompt_hash);
    set_key(m, "model_profile", provenance->model_profile);
  } else if (status == ReportStatus::Failed && core::trim_white_space(body).empty()) {
    remove_key(m, "module");
    remove_key(m, "prompt_hash");
    remove_key(m, "model_profile");
  }
  MV_TRY_VOID(write_mapping(root, w, m, body));
  return false;
}

// Turns a flag such as the one update_report_status returns into a Status: false gives success,
// true a file-write error opening with `action`.
core::Status frontmatter_unparseable_error(bool unparseable, std::string_view action) {
  if (!unparseable) return {};
  return core::fail(MavrelError::file_write(
      std::string(action) +
      ": this report's YAML frontmatter could not be parsed, so its status was left unchanged. Nothing was lost "
      "\xE2\x80\x94 repair the frontmatter block in the file and try again."));
}

core::Status replace_report_body(const fs::path& root, std::string_view patient, std::string_view specialty,
                                 std::string_view episode, std::string_view filename, std::string_view new_body) {
  auto path = MV_TRY(locate(root, patient, specialty, episode, filename));
  auto lock = MV_TRY(frontmatter::FileLock::take(root, path));
  // The old body is discarded here, so its leading line breaks need no stripping.
  auto w = MV_TRY(read_working(path, false));
  // A file without front matter gets the new body as its whole content and gains no block. With
  // unparseable front matter the old text is kept around the new body. Neither case stamps
  // updated_at.
  if (!w.has_frontmatter) return frontmatter::write_atomic(root, path, new_body);
  if (!w.mapping)
    return frontmatter::write_atomic(root, path, "---\n" + w.frontmatter_text + "---\n\n" + std::string(new_body));
  set_key(*w.mapping, "updated_at", core::unix_seconds_now());
  return write_mapping(root, w, *w.mapping, new_body);
}

namespace {
// For rewrites whose whole change lies in the front matter: with no mapping there is nowhere to
// put it. After success the mapping is present, so callers dereference it unchecked.
core::Result<Working> read_for_refusing_rewrite(const fs::path& path) {
  auto w = MV_TRY(read_working(path, true));
  if (!w.mapping)
    return core::fail(
        MavrelError::file_read("Report frontmatter could not be parsed; refusing to rewrite it: " + w.parse_error));
  return w;
}
}  // namespace

core::Status update_report_appointment(const fs::path& root, std::string_view patient, std::string_view specialty,
                                       std::string_view episode, std::string_view filename,
                                       const std::optional<std::string>& appointment) {
  auto path = MV_TRY(locate(root, patient, specialty, episode, filename));
  auto lock = MV_TRY(frontmatter::FileLock::take(root, path));
  auto w = MV_TRY(read_for_refusing_rewrite(path));
  Value& m = *w.mapping;
  // An absent, empty or all-blank appointment ends as an empty view and removes the key. Otherwise
  // the trimmed text is stored with no check of its format: " 09:00 " becomes "09:00".
  std::string_view trimmed = appointment ? core::trim_white_space(*appointment) : std::string_view();
  if (!trimmed.empty())
    set_key(m, "appointment_datetime", std::string(trimmed));
  else
    remove_key(m, "appointment_datetime");
  set_key(m, "updated_at", core::unix_seconds_now());
  return write_mapping(root, w, m, w.body);
}

core::Status write_work_capacity(const fs::path& root, std::string_view patient, std::string_view specialty,
                                 std::string_view episode, std::string_view filename,
                                 const std::optional<HoursLimitation>& hours_limitation,
                                 const std::optional<WorkResumption>& work_resumption,
                                 const std::vector<OtherLimitation>& limitations, std::string_view parsed_at,
                                 const std::optional<std::string>& module,
                                 const std::optional<std::string>& prompt_hash,
                                 const std::optional<std::string>& model_profile) {
  auto path = MV_TRY(locate(root, patient, specialty, episode, filename));
  auto lock = MV_TRY(frontmatter::FileLock::take(root, path));
  auto w = MV_TRY(read_for_refusing_rewrite(path));
  Value& m = *w.mapping;
  // Each call replaces the whole work-capacity set: a part that is not given has its key removed,
  // so values of an earlier call do not linger beside new ones.
  if (hours_limitation)
    set_key(m, "hours_limitation", core::to_value(*hours_limitation));
  else
    remove_key(m, "hours_limitation");
  if (work_resumption)
    set_key(m, "work_resumption", core::to_value(*work_resumption));
  else
    remove_key(m, "work_resumption");
  // An empty list removes the key instead of storing an empty sequence.
  if (!limitations.empty())
    set_key(m, "limitations", core::to_value(limitations));
  else
    remove_key(m, "limitations");
  set_key(m, "work_capacity_parsed_at", std::string(parsed_at));
  // Pairs each key with a pointer to its parameter, so no string is copied; the parameters outlive
  // the loop.
  const std::pair<const char*, const std::optional<std::string>*> prov[] = {
      {"work_capacity_module", &module},
      {"work_capacity_prompt_hash", &prompt_hash},
      {"work_capacity_model_profile", &model_profile}};
  for (const auto& [key, value] : prov) {
    // The first dereference reaches the optional, the second its string. Absent and blank values
    // both give an empty view and remove the key.
    std::string_view t = *value ? core::trim_white_space(**value) : std::string_view();
    if (!t.empty())
      set_key(m, key, std::string(t));
    else
      remove_key(m, key);
  }
  set_key(m, "updated_at", core::unix_seconds_now());
  return write_mapping(root, w, m, w.body);
}

core::Status retag_episode_reports(const fs::path& root, std::string_view patient, std::string_view specialty,
                                   std::string_view episode, std::string_view new_episode) {
  // The folder is found by `episode`, so it must carry that name on disk when this runs;
  // new_episode goes only into the files.
  fs::path ep = episode_dir(root, patient, specialty, episode);
  for (std::string_view folder : kReportFolders) {
    fs::path dir = ep / std::string(folder);
    std::error_code ec;
    // An episode may lack a report folder, which is not an error.
    if (!fs::exists(dir, ec)) continue;
    Dir d = Dir::open(dir.native());
    std::vector<DirEntry> entries;
    if (!d.valid() || !list_dir(d, entries)) {
      // errno is taken at once, before building the message can overwrite it.
      std::error_code err(errno, std::generic_category());
      return core::fail(MavrelError::directory("Failed to read reports dir '" + core::path_display(dir) +
                                               "': " + core::io_error_text(err)));
    }
    for (const auto& e : entries) {
      if (!has_md_extension(e.name)) continue;
      fs::path file = dir / e.name;
      // Local to the loop body, so one file's lock is held at a time. An error on a file ends the
      // run, and files handled before it keep their new episode line.
      auto lock = MV_TRY(frontmatter::FileLock::take(root, file));
      auto text = core::read_text_file(file);
      if (!text)
        return core::fail(
            MavrelError::file_read("Failed to read '" + core::path_display(file) + "': " + text.error().text()));
      auto rebuilt = frontmatter::rewrite_frontmatter_episode(*text, new_episode);
      // No rebuilt text means there is nothing to write, and the file stays untouched.
      if (!rebuilt) continue;
      if (auto st = frontmatter::write_atomic(root, file, *rebuilt); !st) return st;
    }
  }
  return {};
}

}  // namespace mv::reports
