#include "modules/time_tracking/time_log.h"

#include <sys/stat.h>

#include "core/json_util.h"
#include "core/record_id.h"
#include "core/text.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/tracking/json_pull.h"
#include "modules/tracking/tracking_ops.h"

namespace mv::time_tracking {

namespace fs = std::filesystem;
using tracking::JsonPull;

namespace {

template <class T>
using R = std::expected<T, std::string>;

fs::path log_path(const fs::path& vault) { return vault / "_meta" / "time_tracking.json"; }

std::optional<TimeScope> scope_of(std::string_view text) {
  if (text == "private") return TimeScope::Private;
  if (text == "company") return TimeScope::Company;
  if (text == "person") return TimeScope::Person;
  return std::nullopt;
}

template <class T>
R<void> assign(R<T> value, T& field) {
  if (!value) return std::unexpected(std::move(value.error()));
  field = std::move(*value);
  return {};
}

R<TimeEntry> read_entry(JsonPull& in) {
  TimeEntry e;
  if (auto ok = in.begin_record("TimeEntry"); !ok) return std::unexpected(std::move(ok.error()));
  bool id = false, date = false, minutes = false, scope = false, company = false, person = false, note = false,
       created = false;
  for (;;) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) break;
    const std::string& k = **key;
    bool* seen = nullptr;
    R<void> ok;
    if (k == "id") {
      seen = &id;
    } else if (k == "date") {
      seen = &date;
    } else if (k == "minutes") {
      seen = &minutes;
    } else if (k == "scope") {
      seen = &scope;
    } else if (k == "companyName") {
      seen = &company;
    } else if (k == "personName") {
      seen = &person;
    } else if (k == "note") {
      seen = &note;
    } else if (k == "createdAt") {
      seen = &created;
    }
    if (seen == nullptr) {
      ok = in.skip_value();
    } else if (*seen) {
      return std::unexpected(in.duplicate_field(k));
    } else {
      *seen = true;
      if (k == "id") {
        ok = assign(in.string_value(), e.id);
      } else if (k == "date") {
        ok = assign(in.string_value(), e.date);
      } else if (k == "minutes") {
        ok = assign(in.u32_value(), e.minutes);
      } else if (k == "scope") {
        auto text = in.string_value();
        if (!text) return std::unexpected(std::move(text.error()));
        auto s = scope_of(*text);
        if (!s) {
          return std::unexpected(
              in.error("unknown variant `" + *text + "`, expected one of `private`, `company`, `person`"));
        }
        e.scope = *s;
      } else if (k == "companyName") {
        ok = assign(in.optional_string(), e.company_name);
      } else if (k == "personName") {
        ok = assign(in.optional_string(), e.person_name);
      } else if (k == "note") {
        ok = assign(in.string_value(), e.note);
      } else {
        ok = assign(in.u64_value(), e.created_at);
      }
    }
    if (!ok) return std::unexpected(std::move(ok.error()));
  }
  const std::pair<bool, const char*> required[] = {
      {id, "id"}, {date, "date"}, {minutes, "minutes"}, {scope, "scope"}, {created, "createdAt"}};
  for (const auto& [given, name] : required) {
    if (!given) return std::unexpected(in.missing_field(name));
  }
  return e;
}

nlohmann::ordered_json optional_text(const std::optional<std::string>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string_view scope_text(TimeScope scope) {
  switch (scope) {
    case TimeScope::Private:
      return "private";
    case TimeScope::Company:
      return "company";
    case TimeScope::Person:
      break;
  }
  return "person";
}

std::expected<std::vector<TimeEntry>, std::string> parse_time_log(std::string_view text) {
  JsonPull in(text);
  std::vector<TimeEntry> entries;
  if (auto ok = in.begin_record("TimeTrackingFile"); !ok) return std::unexpected(std::move(ok.error()));
  bool seen = false;
  for (;;) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) break;
    if (**key != "entries") {
      if (auto ok = in.skip_value(); !ok) return std::unexpected(std::move(ok.error()));
      continue;
    }
    if (seen) return std::unexpected(in.duplicate_field("entries"));
    seen = true;
    if (auto ok = in.begin_array(); !ok) return std::unexpected(std::move(ok.error()));
    for (;;) {
      auto more = in.next_element();
      if (!more) return std::unexpected(std::move(more.error()));
      if (!*more) break;
      auto e = read_entry(in);
      if (!e) return std::unexpected(std::move(e.error()));
      entries.push_back(std::move(*e));
    }
  }
  if (auto ok = in.finish(); !ok) return std::unexpected(std::move(ok.error()));
  return entries;
}

nlohmann::ordered_json to_ordered_json(const TimeEntry& e) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["id"] = e.id;
  j["date"] = e.date;
  j["minutes"] = e.minutes;
  j["scope"] = std::string(scope_text(e.scope));
  j["companyName"] = optional_text(e.company_name);
  j["personName"] = optional_text(e.person_name);
  j["note"] = e.note;
  j["createdAt"] = e.created_at;
  return j;
}

std::string time_log_text(const std::vector<TimeEntry>& entries) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["entries"] = nlohmann::ordered_json::array();
  for (const auto& e : entries) j["entries"].push_back(to_ordered_json(e));
  return core::dump_pretty(j);
}

core::Result<std::vector<TimeEntry>> load_time_entries(const fs::path& vault) {
  const auto path = log_path(vault);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::vector<TimeEntry>();
  auto text = core::read_text_file(path);
  if (!text) return core::fail(std::move(text.error()));
  auto entries = parse_time_log(*text);
  if (!entries) return core::fail(core::error_from_json(std::move(entries.error())));
  return std::move(*entries);
}

core::Status save_time_entries(const fs::path& vault, const std::vector<TimeEntry>& entries) {
  const auto path = log_path(vault);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return core::fail(core::error_from_io(ec));
  if (auto err = frontmatter::write_atomic_code(path, time_log_text(entries))) return core::fail(core::error_from_io(err));
  return {};
}

core::Result<TimeEntry> insert_time_entry(const fs::path& vault, const std::string& date, std::uint32_t minutes,
                                          const std::string& scope, const std::optional<std::string>& company_name,
                                          const std::optional<std::string>& person_name,
                                          const std::optional<std::string>& note) {
  if (minutes < 1 || minutes > 1440) {
    return core::fail(core::MavrelError::validation("Minutes must be between 1 and 1440, got " + std::to_string(minutes)));
  }
  if (auto ok = tracking::validate_iso_date(date); !ok) return core::fail(std::move(ok.error()));
  const std::string lower = core::to_lower(scope);
  const auto s = scope_of(lower);
  if (!s) return core::fail(core::MavrelError::validation("Unknown time scope: " + lower));
  auto given = [](const std::optional<std::string>& v) { return v && !core::trim_white_space(*v).empty(); };

  TimeEntry e;
  e.scope = *s;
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

  frontmatter::FileLock lock(log_path(vault));
  auto entries = load_time_entries(vault);
  if (!entries) return core::fail(std::move(entries.error()));
  entries->push_back(e);
  if (auto ok = save_time_entries(vault, *entries); !ok) return core::fail(std::move(ok.error()));
  return e;
}

core::Status remove_time_entry(const fs::path& vault, const std::string& id) {
  frontmatter::FileLock lock(log_path(vault));
  auto entries = load_time_entries(vault);
  if (!entries) return core::fail(std::move(entries.error()));
  const auto before = entries->size();
  std::erase_if(*entries, [&](const TimeEntry& e) { return e.id == id; });
  if (entries->size() == before) return core::fail(core::MavrelError::file_not_found("Time entry not found: " + id));
  return save_time_entries(vault, *entries);
}

}  // namespace mv::time_tracking
