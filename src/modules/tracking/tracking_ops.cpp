/*
 * Checks and applies changes to an episode's journal. The changing operations take the file lock,
 * load the journal, alter it in memory and save it whole, returning early at the first failure so
 * that the stored file is left as it was. Loading and saving take no lock themselves, so a caller
 * that combines them must hold it across both. The vault root is worked out from the episode
 * folder, which therefore has to lie exactly three levels below it.
 */
#include "modules/tracking/tracking_ops.h"

#include <sys/stat.h>

#include "core/clock.h"
#include "core/record_id.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"

namespace mv::tracking {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileName = "tracking.json";
// The journal nests the entry data three levels deep (file, entries, entry) and is read back
// with at most 127 levels, so data may hold 124 levels of its own.
constexpr std::size_t kMaxDataDepth = 124;

fs::path journal_path(const fs::path& dir) { return dir / std::string(kFileName); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Both positions must already be known to hold digits and lie inside the text; the validators
// below check that first.
int two_digits(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// Container levels of a value, counted up to one past the limit.
std::size_t depth_of(const nlohmann::json& v, std::size_t limit) {
  // Scalars count as 0 and an empty array or object as 1.
  if (!v.is_structured()) return 0;
  // Once the allowance is used up, one more container is enough to know the answer, so the
  // recursion stops however deep the value goes. With a limit of 2, a value of five levels returns
  // 3.
  if (limit == 0) return 1;
  std::size_t deepest = 0;
  for (const auto& child : v) {
    deepest = std::max(deepest, depth_of(child, limit - 1));
    // The result is already one past the limit, so the remaining children cannot change the
    // verdict.
    if (deepest >= limit) break;
  }
  return deepest + 1;
}

// Refuses data that would make the saved journal unreadable: 124 levels plus the three around them
// reach the reader's 127, and one more would fail on the next load. Absent data passes.
core::Status check_data_depth(const std::optional<nlohmann::json>& data) {
  if (data && depth_of(*data, kMaxDataDepth) > kMaxDataDepth) {
    return core::fail(core::MavrelError::validation("Entry data is nested too deeply"));
  }
  return {};
}

core::MavrelError entry_not_found(const std::string& id) {
  return core::MavrelError::file_not_found("Tracking entry not found: " + id);
}

std::string trimmed(std::string_view s) { return std::string(core::trim_white_space(s)); }

}  // namespace

core::Result<fs::path> tracking_episode_dir(const fs::path& vault, std::string_view person, std::string_view domain,
                                            std::string_view episode) {
  // The names are checked before they are joined, because the path operator drops everything to
  // its left when the right side is absolute.
  MV_TRY_VOID(core::validate_path_segment(person, "Person name"));
  MV_TRY_VOID(core::validate_path_segment(domain, "Domain name"));
  MV_TRY_VOID(core::validate_path_segment(episode, "Episode name"));
  return vault / std::string(person) / std::string(domain) / std::string(episode);
}

namespace {

// The vault root of an episode folder "<vault>/<person>/<domain>/<episode>".
fs::path tracking_vault_of(const fs::path& episode_dir) {
  // Works purely on the text of the path. A trailing slash would use up one of the three steps and
  // yield the person folder instead of the vault.
  return episode_dir.parent_path().parent_path().parent_path();
}

}  // namespace

core::Result<TrackingFile> load_tracking_file(const fs::path& episode_dir) {
  const auto path = journal_path(episode_dir);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return TrackingFile{};
  auto text = MV_TRY(core::read_text_file(path));
  auto file = parse_tracking_file(text);
  // A journal that cannot be parsed is an error, not an empty one. The changing operations stop
  // here, so the unreadable file is not overwritten.
  if (!file) return core::fail(core::error_from_json(std::move(file.error())));
  return std::move(*file);
}

core::Status save_tracking_file(const fs::path& episode_dir, const TrackingFile& file) {
  // A person removed meanwhile is not brought back by a journal entry.
  const fs::path vault = tracking_vault_of(episode_dir);
  MV_TRY_VOID(core::require_person_folder(vault, episode_dir.parent_path().parent_path().filename().native()));
  std::error_code ec;
  // Creates missing parents too, which is why the person check has to come first. A folder that
  // already exists is not an error.
  fs::create_directories(episode_dir, ec);
  if (ec) return core::fail(core::error_from_io(ec));
  if (auto err = frontmatter::write_atomic_code(vault, journal_path(episode_dir), tracking_file_text(file))) {
    return core::fail(core::error_from_io(err));
  }
  return {};
}

core::Status validate_iso_date(std::string_view d) {
  // The length test comes first, so the indexing after it stays inside the text for short input.
  bool ok = d.size() == 10 && d[4] == '-' && d[7] == '-';
  for (std::size_t i = 0; ok && i < 10; ++i) {
    if (i != 4 && i != 7 && !is_digit(d[i])) ok = false;
  }
  if (ok) {
    const int month = two_digits(d, 5);
    const int day = two_digits(d, 8);
    // The day is not compared with the month's length, so 2023-02-31 passes while 2023-13-01
    // fails.
    ok = month >= 1 && month <= 12 && day >= 1 && day <= 31;
  }
  if (!ok) return core::fail(core::MavrelError::validation("Date must be YYYY-MM-DD, got: " + std::string(d)));
  return {};
}

core::Result<std::optional<std::string>> validate_hhmm_time(const std::optional<std::string>& time) {
  if (!time) return std::optional<std::string>();
  const std::string t = trimmed(*time);
  if (t.empty()) return std::optional<std::string>();
  // Both hour digits are needed: " 09:30 " is trimmed and accepted, "9:30" has four characters and
  // is refused.
  bool ok = t.size() == 5 && t[2] == ':' && is_digit(t[0]) && is_digit(t[1]) && is_digit(t[3]) && is_digit(t[4]);
  if (ok) ok = two_digits(t, 0) <= 23 && two_digits(t, 3) <= 59;
  if (!ok) return core::fail(core::MavrelError::validation("Time must be HH:MM, got: " + t));
  return std::optional<std::string>(t);
}

core::Status validate_entry_kind_title(std::string_view kind, std::string_view title) {
  if (core::trim_white_space(kind).empty()) return core::fail(core::MavrelError::validation("Entry kind is required"));
  if (core::trim_white_space(title).empty()) {
    return core::fail(core::MavrelError::validation("Give this entry a short title"));
  }
  return {};
}

core::Result<TrackingEntry> insert_tracking_entry(const fs::path& episode_dir, const std::string& date,
                                                  const std::optional<std::string>& time, const std::string& kind,
                                                  const std::string& title, const std::optional<std::string>& detail,
                                                  const std::optional<std::string>& report_path,
                                                  const std::optional<nlohmann::json>& data) {
  // The input is checked before the lock is taken, so a bad request neither waits for other
  // writers nor touches the file.
  MV_TRY_VOID(validate_iso_date(date));
  auto hhmm = MV_TRY(validate_hhmm_time(time));
  MV_TRY_VOID(validate_entry_kind_title(kind, title));
  MV_TRY_VOID(check_data_depth(data));

  TrackingEntry e;
  // Read once, so a new entry has equal creation and update times.
  const auto now = core::unix_seconds_now();
  e.id = core::short_record_id("trk_");
  e.date = date;
  e.time = std::move(hhmm);
  e.kind = trimmed(kind);
  e.title = trimmed(title);
  e.detail = detail ? trimmed(*detail) : std::string();
  e.report_path = report_path;
  e.data = data ? *data : nlohmann::json(nullptr);
  e.created_at = now;
  e.updated_at = now;

  // The variable looks idle but holds the lock until the function returns. Loading before this
  // point could miss another writer's entry and then erase it on saving.
  auto lock = MV_TRY(frontmatter::FileLock::take(tracking_vault_of(episode_dir), journal_path(episode_dir)));
  auto file = MV_TRY(load_tracking_file(episode_dir));
  file.entries.push_back(e);
  MV_TRY_VOID(save_tracking_file(episode_dir, file));
  return e;
}

core::Result<TrackingEntry> modify_tracking_entry(const fs::path& episode_dir, const std::string& id,
                                                  const EntryChanges& c) {
  MV_TRY_VOID(check_data_depth(c.data));
  auto lock = MV_TRY(frontmatter::FileLock::take(tracking_vault_of(episode_dir), journal_path(episode_dir)));
  auto file = MV_TRY(load_tracking_file(episode_dir));
  TrackingEntry* entry = nullptr;
  // Stops at the first entry with this id, whereas removal erases each match.
  for (auto& e : file.entries) {
    if (e.id == id) {
      entry = &e;
      break;
    }
  }
  if (entry == nullptr) return core::fail(entry_not_found(id));
  TrackingEntry e = *entry;  // changed on a copy, so a failed check leaves nothing half-applied
  if (c.date) {
    MV_TRY_VOID(validate_iso_date(*c.date));
    e.date = *c.date;
  }
  // An absent time leaves the stored one alone, while a blank one validates to none and so clears
  // it.
  if (c.time) {
    auto hhmm = MV_TRY(validate_hhmm_time(c.time));
    e.time = std::move(hhmm);
  }
  if (c.title) {
    // The kind cannot be changed here; the stored one is passed along just to satisfy the shared
    // check.
    MV_TRY_VOID(validate_entry_kind_title(e.kind, *c.title));
    e.title = trimmed(*c.title);
  }
  if (c.detail) e.detail = trimmed(*c.detail);
  // A blank path clears the link; another value is stored as given, without trimming.
  if (c.report_path) {
    if (core::trim_white_space(*c.report_path).empty()) {
      e.report_path.reset();
    } else {
      e.report_path = *c.report_path;
    }
  }
  // The given list replaces the old one rather than adding to it. Blank items are dropped, so an
  // empty list removes the attachments.
  if (c.attachments) {
    e.attachments.clear();
    for (const auto& a : *c.attachments) {
      auto t = trimmed(a);
      if (!t.empty()) e.attachments.push_back(std::move(t));
    }
  }
  // Since null is skipped, data already stored can be replaced but not cleared through this call.
  if (c.data && !c.data->is_null()) e.data = *c.data;
  e.updated_at = core::unix_seconds_now();
  *entry = e;
  MV_TRY_VOID(save_tracking_file(episode_dir, file));
  return e;
}

core::Status remove_tracking_entry(const fs::path& episode_dir, const std::string& id) {
  auto lock = MV_TRY(frontmatter::FileLock::take(tracking_vault_of(episode_dir), journal_path(episode_dir)));
  auto file = MV_TRY(load_tracking_file(episode_dir));
  const auto before = file.entries.size();
  std::erase_if(file.entries, [&](const TrackingEntry& e) { return e.id == id; });
  // An unchanged count means that no entry had the id, and the function returns before anything is
  // written.
  if (file.entries.size() == before) return core::fail(entry_not_found(id));
  return save_tracking_file(episode_dir, file);
}

// Replaces the whole list, so medications left out by the caller disappear. An empty list is
// accepted and still records the confirmation date.
core::Result<TrackingFile> replace_medication_list(const fs::path& episode_dir, std::vector<Medication> medications,
                                                   const std::string& confirmed_at) {
  MV_TRY_VOID(validate_iso_date(confirmed_at));
  std::vector<Medication> list;
  for (auto& m : medications) {
    auto name = trimmed(m.name);
    // Rows without a name are dropped silently instead of failing the call.
    if (name.empty()) continue;
    m.name = std::move(name);
    // An existing id is kept, so a medication stays identifiable across replacements; a blank one
    // gets a fresh id.
    if (core::trim_white_space(m.id).empty()) m.id = core::short_record_id("med_");
    list.push_back(std::move(m));
  }
  auto lock = MV_TRY(frontmatter::FileLock::take(tracking_vault_of(episode_dir), journal_path(episode_dir)));
  auto file = MV_TRY(load_tracking_file(episode_dir));
  file.medications = std::move(list);
  file.medications_confirmed_at = confirmed_at;
  MV_TRY_VOID(save_tracking_file(episode_dir, file));
  return file;
}

}  // namespace mv::tracking
