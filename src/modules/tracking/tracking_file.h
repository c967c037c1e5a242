#pragma once

// The tracking journal of an episode, "tracking.json": its records, their strict reading from
// JSON text and their written forms (the file: two-space pretty JSON; command results: JSON).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/record.h"

namespace mv::tracking {

struct Medication {
  std::string id;
  std::string name;
  std::string dose;
  std::string purpose;
  std::string note;
  static const core::Record<Medication>& record_spec();
};

struct TrackingEntry {
  std::string id;
  std::string date;
  std::optional<std::string> time;
  std::string kind;
  std::string title;
  std::string detail;
  std::optional<std::string> report_path;
  std::vector<std::string> attachments;
  nlohmann::json data;  // null when absent; objects sorted by key
  std::uint64_t created_at = 0;
  std::uint64_t updated_at = 0;
  static const core::Record<TrackingEntry>& record_spec();
};

struct TrackingFile {
  std::vector<TrackingEntry> entries;
  std::vector<Medication> medications;
  std::optional<std::string> medications_confirmed_at;
  static const core::Record<TrackingFile>& record_spec();
};

// Reads a whole document; the error is the reader's message with its position.
std::expected<TrackingFile, std::string> parse_tracking_file(std::string_view text);

// Every key of every record, in table order.
nlohmann::ordered_json to_ordered_json(const TrackingFile& file);
nlohmann::ordered_json to_ordered_json(const TrackingEntry& entry);
nlohmann::ordered_json to_ordered_json(const Medication& medication);

// The file's text: pretty-printed, two spaces per level, no final line feed.
std::string tracking_file_text(const TrackingFile& file);

}  // namespace mv::tracking
