/*
 * Keeps the vault's time entries in one JSON file that is read and written whole. Inserting and
 * removing both take the file's lock, load the list, change it in memory and save it, so the lock
 * must cover all three steps. Parsing and writing share the record descriptions of the entry and
 * the surrounding object. Input for a new entry is checked before the lock is taken, so a refused
 * entry does not touch the file.
 */
#include "modules/time_tracking/time_log.h"

#include <sys/stat.h>

#include "core/clock.h"
#include "core/json_util.h"
#include "core/record_id.h"
#include "core/text.h"
#include "core/try.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/tracking/tracking_ops.h"

namespace mv::time_tracking {

namespace fs = std::filesystem;

namespace {

fs::path log_path(const fs::path& vault) { return vault / "_meta" / "time_tracking.json"; }

// Arrays and objects may nest 127 deep in the time log.
constexpr std::size_t kTimeLogDepthLimit = 127;

struct TimeTrackingFile {
  // The object around the list; a log without this key is not refused, since the field is not
  // marked required.
  std::vector<TimeEntry> entries;
  static const core::Record<TimeTrackingFile>& record_spec() {
    static const auto spec = core::Record<TimeTrackingFile>("TimeTrackingFile")
                                 .json_object_only()
                                 .field("entries", &TimeTrackingFile::entries);
    return spec;
  }
};

}  // namespace

const core::Record<TimeEntry>& TimeEntry::record_spec() {
  static const auto spec = core::Record<TimeEntry>("TimeEntry")
                               .json_object_only()
                               .required("id", &TimeEntry::id)
                               .required("date", &TimeEntry::date)
                               .required("minutes", &TimeEntry::minutes)
                               .required("scope", &TimeEntry::scope)
                               .field("companyName", &TimeEntry::company_name)
                               .field("personName", &TimeEntry::person_name)
                               .field("note", &TimeEntry::note)
                               .required("createdAt", &TimeEntry::created_at);
  return spec;
}

std::string_view scope_text(TimeScope scope) { return core::enum_text(scope); }

std::expected<std::vector<TimeEntry>, std::string> parse_time_log(std::string_view text) {
  // The depth limit makes overly nested text a parse error.
  auto file = core::from_json_text<TimeTrackingFile>(text, kTimeLogDepthLimit);
  if (!file) return std::unexpected(std::move(file.error()));
  return std::move(file->entries);
}

nlohmann::ordered_json to_ordered_json(const TimeEntry& e) { return core::to_json_value(e); }

std::string time_log_text(const std::vector<TimeEntry>& entries) {
  return core::dump_pretty(core::to_json_value(TimeTrackingFile{entries}));
}
core::Result<std::vector<TimeEntry>> load_time_entries(const fs::path& vault) {
  const auto path = log_path(vault);
  struct stat st {};
  // A vault that has no log yet gives an empty list, which lets the first insert work without a
  // separate setup step.
  if (::stat(path.c_str(), &st) != 0) return std::vector<TimeEntry>();
  auto text = MV_TRY(core::read_text_file(path));
  auto entries = parse_time_log(text);
  // A log that does not parse is an error, not an empty list. Insert and remove stop here, before
  // their save could replace the file's content.
  if (!entries) return core::fail(core::error_from_json(std::move(entries.error())));
  return std::move(*entries);
}

core::Status save_time_entries(const fs::path& vault, const std::vector<TimeEntry>& entries) {
  const auto path = log_path(vault);
  std::error_code ec;
  // An already existing folder is no error here; the first save in a vault may have to create it.
  fs::create_directories(path.parent_path(), ec);
  if (ec) return core::fail(core::error_from_io(ec));
  if (auto err = frontmatter::write_atomic_code(vault, path, time_log_text(entries)))
    return core::fail(core::error_from_io(err));
  return {};
}

core::Result<TimeEntry> insert_time_entry(const fs::path& vault, const std::string& date, std::uint32_t minutes,
                                          const std::string& scope, const std::optional<std::string>& company_name,
                                          const std::optional<std::string>& person_name,
                                          const std::optional<std::string>& note) {
  // 1440 is the number of minutes in a day (24 * 60), and both limits are allowed.
  if (minutes < 1 || minutes > 1440) {
    return core::fail(
        core::MavrelError::validation("Minutes must be between 1 and 1440, got " + std::to_string(minutes)));
  }
  MV_TRY_VOID(tracking::validate_iso_date(date));
  // Lower-casing first means the scope is accepted in any case; the error message shows the
  // lowered text.
  const std::string lower = core::to_lower(scope);
  const auto s = core::enum_from_text<TimeScope>(lower);
  if (!s) return core::fail(core::MavrelError::validation("Unknown time scope: " + lower));
  // A name of only white space counts as not given. The trimming serves the test alone: the name
  // is stored as it came.
  auto given = [](const std::optional<std::string>& v) { return v && !core::trim_white_space(*v).empty(); };

  TimeEntry e;
  e.scope = *s;
  // Only the name that belongs to the scope is copied. A person name sent with company time is
  // dropped, and other scopes store neither name.
  if (*s == TimeScope::Company) {
    if (!given(company_name)) return core::fail(core::MavrelError::validation("Choose a company for company time"));
    e.company_name = company_name;
  } else if (*s == TimeScope::Person) {
    if (!given(person_name)) return core::fail(core::MavrelError::validation("Choose a person for person time"));
    e.person_name = person_name;
  }
  e.id = core::short_record_id("time_");
  e.date = date;
  e.minutes = minutes;
  e.note = note ? std::string(core::trim_white_space(*note)) : std::string();
  e.created_at = core::unix_seconds_now();

  // Held until the function returns. Without it two inserts could load the same list, and the
  // later save would lose the other's entry.
  auto lock = MV_TRY(frontmatter::FileLock::take(vault, log_path(vault)));
  auto entries = MV_TRY(load_time_entries(vault));
  entries.push_back(e);
  MV_TRY_VOID(save_time_entries(vault, entries));
  return e;
}

core::Status remove_time_entry(const fs::path& vault, const std::string& id) {
  auto lock = MV_TRY(frontmatter::FileLock::take(vault, log_path(vault)));
  auto entries = MV_TRY(load_time_entries(vault));
  // The size tells whether anything was erased. An unknown id returns an error and leaves the file
  // unwritten.
  const auto before = entries.size();
  std::erase_if(entries, [&](const TimeEntry& e) { return e.id == id; });
  if (entries.size() == before) return core::fail(core::MavrelError::file_not_found("Time entry not found: " + id));
  return save_time_entries(vault, entries);
}

}  // namespace mv::time_tracking
