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

namespace mv::tracking {

struct Medication {
  std::string id;
  std::string name;
  std::string dose;
  std::string purpose;
  std::string note;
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
};

struct TrackingFile {
  std::vector<TrackingEntry> entries;
  std::vector<Medication> medications;
  std::optional<std::string> medications_confirmed_at;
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

namespace mv::core {
template <class T>
std::expected<T, std::string> from_json_value(const nlohmann::json& v);
// A medication as the page sends it: `id` and `name` required (the id may be empty), `dose`,
// `purpose` and `note` default to empty texts, other keys ignored.
template <>
std::expected<tracking::Medication, std::string> from_json_value<tracking::Medication>(const nlohmann::json& v);
}  // namespace mv::core
