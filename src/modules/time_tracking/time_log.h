#pragma once

// The vault's time log "_meta/time_tracking.json": minutes booked on a day to private time, a
// company or a person. Every change reads the log, changes its copy and stores it atomically,
// holding the file's lock from the read to the write.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/record.h"

namespace mv::time_tracking {

enum class TimeScope { Private, Company, Person };

}  // namespace mv::time_tracking

template <>
struct mv::core::EnumTexts<mv::time_tracking::TimeScope> {
  static constexpr std::string_view texts[] = {"private", "company", "person"};
};

namespace mv::time_tracking {

struct TimeEntry {
  std::string id;
  std::string date;
  std::uint32_t minutes = 0;
  TimeScope scope = TimeScope::Private;
  std::optional<std::string> company_name;
  std::optional<std::string> person_name;
  std::string note;
  std::uint64_t created_at = 0;
  static const core::Record<TimeEntry>& record_spec();
};

std::string_view scope_text(TimeScope scope);

// Reads the log's text; the error is the reader's message with its position.
std::expected<std::vector<TimeEntry>, std::string> parse_time_log(std::string_view text);
// {"entries": [...]}, two-space pretty JSON without a final line feed.
std::string time_log_text(const std::vector<TimeEntry>& entries);
nlohmann::ordered_json to_ordered_json(const TimeEntry& entry);

core::Result<std::vector<TimeEntry>> load_time_entries(const std::filesystem::path& vault);
core::Status save_time_entries(const std::filesystem::path& vault, const std::vector<TimeEntry>& entries);

core::Result<TimeEntry> insert_time_entry(const std::filesystem::path& vault, const std::string& date,
                                          std::uint32_t minutes, const std::string& scope,
                                          const std::optional<std::string>& company_name,
                                          const std::optional<std::string>& person_name,
                                          const std::optional<std::string>& note);

core::Status remove_time_entry(const std::filesystem::path& vault, const std::string& id);

}  // namespace mv::time_tracking
