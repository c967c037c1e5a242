#pragma once

// A person's to-do file "<vault>/<person folder>/todo.md" and the operations the to-do commands
// perform on it. Every change is a read-modify-write under the file's lock and is stored
// atomically; failures of the file system are reported through error_from_io.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/record.h"
#include "modules/todos/todo_text.h"

namespace mv::todos {

// One item the page asks to tick: the person folder and the item's trimmed line, as
// {"patientFolder", "line"} (other keys ignored) or the array of the two, folder first.
struct BulkCompleteTarget {
  std::string patient_folder;
  std::string line;
  static const core::Record<BulkCompleteTarget>& record_spec();
};

// The person's to-do file; the folder name must pass the "Patient name" check.
core::Result<std::filesystem::path> todo_path(const std::filesystem::path& vault, std::string_view patient_folder);

// Adds a quick note (referral false) or a referral line; a blank text changes nothing.
core::Status append_todo_item(const std::filesystem::path& vault, std::string_view patient_folder,
                              std::string_view text, const std::optional<std::string>& source, bool referral);

// Open to-dos (referrals false) or open referrals of a person; 0 without a file.
core::Result<std::uint32_t> count_open(const std::filesystem::path& vault, std::string_view patient_folder,
                                       bool referrals);

// The open to-dos and open referrals of every person folder of the vault (the folders the scan
// below reads), by folder name, each file read once; a person without a file, or whose file
// cannot be read, has none and is left out, as is every count of 0.
// {"todos": {"<folder>": n, …}, "referrals": {"<folder>": n, …}}
struct OpenItemCounts {
  std::map<std::string, std::uint32_t> todos;
  std::map<std::string, std::uint32_t> referrals;
  static const core::Record<OpenItemCounts>& record_spec();
};
OpenItemCounts count_open_items_all(const std::filesystem::path& vault);

// The open items of every person folder of the vault, persons in byte order of their names.
std::vector<OpenTodoItem> scan_open_todos(const std::filesystem::path& vault);

// The file's text unchanged, or none when there is no file.
core::Result<std::optional<std::string>> read_todo_text(const std::filesystem::path& vault,
                                                        std::string_view patient_folder);

// Stores the text as the whole file, creating the person folder when missing.
core::Status save_todo_text(const std::filesystem::path& vault, std::string_view patient_folder,
                            std::string_view content);

// Appends the to-dos of a report as a block "### {date} - {report name}"; nothing when the
// report has none. `today` is the local date "YYYY-MM-DD".
core::Status extract_report_todos_to_file(const std::filesystem::path& vault, std::string_view patient_folder,
                                          std::string_view episode_name, std::string_view specialty,
                                          std::string_view report_filename, std::string_view report,
                                          std::string_view today);

// Ticks the targeted open lines (each target at most one line); returns how many were ticked.
core::Result<std::uint32_t> complete_todos(const std::filesystem::path& vault,
                                           const std::vector<BulkCompleteTarget>& targets);

// Today's local date, "YYYY-MM-DD".
std::string local_date_today();

}  // namespace mv::todos
