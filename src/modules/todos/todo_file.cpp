#include "modules/todos/todo_file.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <unordered_map>
#include <sys/stat.h>

#include "core/clock.h"
#include "core/slices.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"

namespace mv::todos {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileName = "todo.md";
constexpr std::string_view kLabel = "Patient name";

// A file whose metadata cannot be read counts as missing.
bool file_present(const fs::path& p) {
  // stat follows links and does not look at the kind of the entry, so a folder of this name counts
  // as present too.
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// The whole text; a missing file reads as the empty text.
core::Result<std::string> read_or_empty(const fs::path& file) {
  if (!file_present(file)) return std::string();
  // A file that is present but fails to read gives the error, not the empty text; otherwise an
  // append would replace its content with a new document.
  return core::read_text_file(file);
}

// Stores the text atomically in the person folder, which must exist: a to-do written for a
// person removed meanwhile (by this window or another copy) would bring the person back.
core::Status store(const fs::path& vault, std::string_view patient_folder, const fs::path& file,
                   std::string_view content) {
  MV_TRY_VOID(core::require_person_folder(vault, patient_folder));
  // The returned code is true only for a failure, which is turned into the general file system
  // error here.
  if (auto err = frontmatter::write_atomic_code(vault, file, content)) return core::fail(core::error_from_io(err));
  return {};
}

// The same store for the appends, whose failed write is told as a write error: the atomic
// writer's own kind (FileWriteError, RenameError).
core::Status store_appended(const fs::path& vault, std::string_view patient_folder, const fs::path& file,
                            std::string_view content) {
  MV_TRY_VOID(core::require_person_folder(vault, patient_folder));
  return frontmatter::write_atomic(vault, file, content);
}

// Removes the suffix repeatedly: "visit.md.md" becomes "visit". The comparison is case-sensitive,
// so "visit.MD" stays.
std::string strip_md_suffixes(std::string_view name) {
  while (name.ends_with(".md")) name.remove_suffix(3);
  return std::string(name);
}

// The folders directly in the vault whose names begin with neither "." nor "_" (links to
// folders followed), in byte order of their names.
std::vector<fs::path> person_folders(const fs::path& vault) {
  std::vector<fs::path> folders;
  std::error_code ec;
  fs::directory_iterator it(vault, ec);
  if (ec) return folders;
  // An error while listing ends the loop but keeps the folders found so far; a vault that cannot
  // be opened gives an empty list.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto name = it->path().filename().native();
    if (name.empty() || name.front() == '.' || name.front() == '_') continue;
    std::error_code kind_ec;
    if (!it->is_directory(kind_ec) || kind_ec) continue;  // follows links to folders
    folders.push_back(it->path());
  }
  // Directory iteration has no defined order, so sorting is what gives scan_open_todos a stable
  // result.
  std::sort(folders.begin(), folders.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
  return folders;
}

}  // namespace

core::Result<fs::path> todo_path(const fs::path& vault, std::string_view patient_folder) {
  // The check comes before the name is joined to the path, so callers that start here fail on a
  // bad name before they lock or read anything.
  MV_TRY_VOID(core::validate_path_segment(patient_folder, kLabel));
  return vault / std::string(patient_folder) / std::string(kFileName);
}

core::Status append_todo_item(const fs::path& vault, std::string_view patient_folder, std::string_view text,
                              const std::optional<std::string>& source, bool referral) {
  auto file = MV_TRY(todo_path(vault, patient_folder));
  const auto trimmed = core::trim_white_space(text);
  // The folder name has been checked by now, so a bad name is an error even with a blank text.
  if (trimmed.empty()) return {};
  std::optional<std::string_view> src;
  if (source) {
    // A source of white space only counts as no source, which avoids an empty "*(from: )*" mark.
    // The view points into the caller's string, which outlives this call.
    const auto s = core::trim_white_space(*source);
    if (!s.empty()) src = s;
  }
  const std::string item = todo_item_line(trimmed, src);
  const std::string display = todo_display_name(patient_folder);

  // The item line is built before this point to keep the locked part short. Reading before the
  // lock is held could lose an item that another writer adds in between.
  auto lock = MV_TRY(frontmatter::FileLock::take(vault, file));
  MV_TRY_VOID(core::require_person_folder(vault, patient_folder));
  auto old = MV_TRY(read_or_empty(file));
  const std::string updated = referral ? insert_referral(old, item, display) : insert_quick_note(old, item, display);
  return store_appended(vault, patient_folder, file, updated);
}

core::Result<std::uint32_t> count_open(const fs::path& vault, std::string_view patient_folder, bool referrals) {
  auto file = MV_TRY(todo_path(vault, patient_folder));
  // A person without a file simply has nothing open, while a file that is present but unreadable
  // is an error, unlike in count_open_items_all.
  if (!file_present(file)) return 0u;
  auto text = MV_TRY(core::read_text_file(file));
  return count_open_todo_lines(text, referrals);
}

const core::Record<OpenItemCounts>& OpenItemCounts::record_spec() {
  // The static is built on the first call and shared by later ones, so the returned reference
  // stays valid.
  static const auto spec = core::Record<OpenItemCounts>("OpenItemCounts")
                               .required("todos", &OpenItemCounts::todos)
                               .required("referrals", &OpenItemCounts::referrals);
  return spec;
}

OpenItemCounts count_open_items_all(const fs::path& vault) {
  const std::vector<fs::path> folders = person_folders(vault);
  struct Counted {
    std::uint32_t todos = 0;
    std::uint32_t referrals = 0;
  };
  // Most of the time goes into opening the files, so they are read on several threads.
  std::vector<Counted> counted(folders.size());
  // Each index writes only its own slot of the vector, which has its full size beforehand, so the
  // threads need no lock. The maps are filled afterwards, outside the slices.
  core::for_each_slice(folders.size(), core::slice_count(folders.size(), 2048),
                       [&](std::size_t, std::size_t from, std::size_t to) {
                         for (std::size_t i = from; i < to; ++i) {
                           const auto file = folders[i] / std::string(kFileName);
                           if (!file_present(file)) continue;
                           auto text = core::read_text_file(file);
                           if (!text) continue;
                           counted[i] = {count_open_todo_lines(*text, false), count_open_todo_lines(*text, true)};
                         }
                       });
  OpenItemCounts out;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // Slots of skipped files still hold two zeros and drop out here together with persons who have
    // nothing open.
    if (counted[i].todos == 0 && counted[i].referrals == 0) continue;
    const std::string name = core::utf8_lossy(folders[i].filename().native());
    if (counted[i].todos != 0) out.todos.emplace(name, counted[i].todos);
    if (counted[i].referrals != 0) out.referrals.emplace(name, counted[i].referrals);
  }
  return out;
}

std::vector<OpenTodoItem> scan_open_todos(const fs::path& vault) {
  std::vector<OpenTodoItem> out;
  for (const auto& folder : person_folders(vault)) {
    const auto file = folder / std::string(kFileName);
    if (!file_present(file)) continue;
    auto text = core::read_text_file(file);
    if (!text) continue;
    const std::string name = core::utf8_lossy(folder.filename().native());
    // The items keep the full folder name beside the shortened display name, because
    // complete_todos needs the folder to find the file again.
    auto items = collect_open_todo_items(*text, name, todo_display_name(name));
    std::move(items.begin(), items.end(), std::back_inserter(out));
  }
  return out;
}

core::Result<std::optional<std::string>> read_todo_text(const fs::path& vault, std::string_view patient_folder) {
  auto file = MV_TRY(todo_path(vault, patient_folder));
  // No value means no file; a file that exists but is empty gives an empty string instead.
  if (!file_present(file)) return std::optional<std::string>();
  auto text = MV_TRY(core::read_text_file(file));
  return std::optional<std::string>(std::move(text));
}

core::Status save_todo_text(const fs::path& vault, std::string_view patient_folder, std::string_view content) {
  auto file = MV_TRY(todo_path(vault, patient_folder));
  // The content goes in as given, without trimming or changing line ends. A missing person folder
  // fails in store and is not created.
  return store(vault, patient_folder, file, content);
}

core::Status extract_report_todos_to_file(const fs::path& vault, std::string_view patient_folder,
                                          std::string_view episode_name, std::string_view specialty,
                                          std::string_view report_filename, std::string_view report,
                                          std::string_view today) {
  auto file = MV_TRY(todo_path(vault, patient_folder));
  // A report without to-dos ends the call here, so it neither takes the lock nor creates a file.
  const auto todos = extract_report_todos(report);
  if (todos.empty()) return {};

  std::string source(specialty);
  source.append(" / ").append(episode_name).append(" / ").append(report_filename);
  // With today "2024-05-01", report "visit.md", specialty "Cardiology" and episode "Checkup", the
  // to-do "Call lab" gives the heading "### 2024-05-01 - visit" and the line "- [ ] Call lab
  // *(from: Cardiology / Checkup / visit.md)*". The date must come first in the heading, since
  // collect_open_todo_items reads it from there.
  std::string block = "### ";
  block.append(today).append(" - ").append(strip_md_suffixes(report_filename)).append("\n");
  for (const auto& t : todos) block.append(todo_item_line(t, source)).append("\n");

  auto lock = MV_TRY(frontmatter::FileLock::take(vault, file));
  MV_TRY_VOID(core::require_person_folder(vault, patient_folder));
  std::string updated;
  if (!file_present(file)) {
    updated = "# Todos - " + todo_display_name(patient_folder) + "\n\n" + block + "\n";
  } else {
    auto old = MV_TRY(core::read_text_file(file));
    // Cutting the white space at the end keeps blank lines from piling up, as every block is
    // stored with an empty line after it.
    updated.assign(core::trim_white_space_end(old));
    updated.append("\n").append(block).append("\n");
  }
  return store(vault, patient_folder, file, updated);
}

const core::Record<BulkCompleteTarget>& BulkCompleteTarget::record_spec() {
  static const auto spec = core::Record<BulkCompleteTarget>("BulkCompleteTarget")
                               .required("patientFolder", &BulkCompleteTarget::patient_folder)
                               .required("line", &BulkCompleteTarget::line);
  return spec;
}

core::Result<std::uint32_t> complete_todos(const fs::path& vault, const std::vector<BulkCompleteTarget>& targets) {
  // All names are checked before the first file is touched, so one bad name leaves every file
  // unchanged.
  for (const auto& t : targets) {
    MV_TRY_VOID(core::validate_path_segment(t.patient_folder, kLabel));
  }
  std::map<std::string, std::unordered_map<std::string, std::uint32_t>> wanted;
  // Equal targets are counted, not merged: the same line sent twice for a folder ticks up to two
  // equal lines of its file.
  for (const auto& t : targets) ++wanted[t.patient_folder][t.line];

  std::uint32_t total = 0;
  const auto deadline = frontmatter::lock_deadline();  // one wait for the whole call
  // One lock is held at a time, released at the end of each round. If a folder fails, the ones
  // before it stay stored and the caller gets the error instead of a count.
  for (auto& [folder, lines_wanted] : wanted) {
    const auto file = vault / folder / std::string(kFileName);
    auto lock = MV_TRY(frontmatter::FileLock::take(vault, file, deadline));
    if (!file_present(file)) continue;
    auto text = MV_TRY(core::read_text_file(file));
    auto lines = split_lines(text);
    std::vector<std::string> ticked_lines;  // owns the changed lines the views point at
    // The reserve is required: growing the vector would move its strings, and views into short
    // strings kept inside the string object would then dangle. Each line adds at most one entry,
    // so this size is enough.
    ticked_lines.reserve(lines.size());
    std::uint32_t ticked = 0;
    for (auto& line : lines) {
      const auto trimmed = core::trim_white_space(line);
      if (!trimmed.starts_with("- [ ]")) continue;
      // The target has to equal the whole trimmed line, including its "*(from: …)*" mark, as
      // OpenTodoItem::line delivers it. A target that matches nothing is just not counted.
      auto it = lines_wanted.find(std::string(trimmed));
      if (it == lines_wanted.end() || it->second == 0) continue;
      --it->second;
      std::string changed(line);
      // Only white space can stand before the marker, so the first hit is the marker itself and
      // the indentation stays: "  - [ ] a" becomes "  - [x] a".
      changed.replace(changed.find("- [ ]"), 5, "- [x]");
      ticked_lines.push_back(std::move(changed));
      line = ticked_lines.back();
      ++ticked;
    }
    // Without a tick the file is not rewritten; join_lines would otherwise still turn its CRLF
    // line ends into LF.
    if (ticked == 0) continue;
    MV_TRY_VOID(store(vault, folder, file, join_lines(lines)));
    total += ticked;
  }
  return total;
}

std::string local_date_today() {
  const std::tm local = core::local_calendar_now();
  char buf[16];
  // The ten characters and the closing zero fit into the buffer; if they did not, strftime would
  // return 0 and the result would be empty.
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return std::string(buf, n);
}

}  // namespace mv::todos
