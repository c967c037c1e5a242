#pragma once

// The operations on an episode's tracking journal. Every change reads the journal, changes its
// copy and stores it through "tracking.json.tmp" and a rename, holding the file's lock from the
// read to the write, so simultaneous changes of one journal are applied one after the other.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "modules/tracking/tracking_file.h"

namespace mv::tracking {

// vault / person / domain / episode, after checking the three names ("Person name",
// "Domain name", "Episode name").
core::Result<std::filesystem::path> tracking_episode_dir(const std::filesystem::path& vault, std::string_view person,
                                                         std::string_view domain, std::string_view episode);

// A missing journal reads as empty; nothing is created.
core::Result<TrackingFile> load_tracking_file(const std::filesystem::path& episode_dir);
core::Status save_tracking_file(const std::filesystem::path& episode_dir, const TrackingFile& file);

// "YYYY-MM-DD" with month 01-12 and day 01-31, not trimmed.
core::Status validate_iso_date(std::string_view date);
// None or blank → none; else the trimmed "HH:MM" (00-23, 00-59).
core::Result<std::optional<std::string>> validate_hhmm_time(const std::optional<std::string>& time);
core::Status validate_entry_kind_title(std::string_view kind, std::string_view title);

core::Result<TrackingEntry> insert_tracking_entry(const std::filesystem::path& episode_dir, const std::string& date,
                                                  const std::optional<std::string>& time, const std::string& kind,
                                                  const std::string& title, const std::optional<std::string>& detail,
                                                  const std::optional<std::string>& report_path,
                                                  const std::optional<nlohmann::json>& data);

struct EntryChanges {
  std::optional<std::string> date;
  std::optional<std::string> time;
  std::optional<std::string> title;
  std::optional<std::string> detail;
  std::optional<std::string> report_path;
  std::optional<std::vector<std::string>> attachments;
  std::optional<nlohmann::json> data;  // a JSON null counts as not given
};

core::Result<TrackingEntry> modify_tracking_entry(const std::filesystem::path& episode_dir, const std::string& id,
                                                  const EntryChanges& changes);

core::Status remove_tracking_entry(const std::filesystem::path& episode_dir, const std::string& id);

core::Result<TrackingFile> replace_medication_list(const std::filesystem::path& episode_dir,
                                                   std::vector<Medication> medications,
                                                   const std::string& confirmed_at);

}  // namespace mv::tracking
