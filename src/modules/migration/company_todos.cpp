/*
 * Moves a company's to-do files into the shared folder under the root, one at a time and in name
 * order. Each file is read, parsed, marked, written under a free name and only then removed from
 * its old place. Files that cannot be read or parsed are logged and stay, while a failed write
 * ends the run with an error and leaves earlier moves in place.
 */
#include "modules/migration/company_todos.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "core/json_node.h"
#include "core/json_util.h"
#include "core/text.h"
#include "core/try.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/migration/listing.h"

namespace mv::migration {

namespace fs = std::filesystem;

namespace {

// The file's own name when free, else "<stem>_<n>.json" for n = 2, 3, ….
fs::path free_target(const fs::path& folder, const fs::path& file_name) {
  if (!entry_exists(folder / file_name)) return folder / file_name;
  // Strips every ".json" ending, so a taken "a.json.json" is retried as "a_2.json", then
  // "a_3.json".
  std::string stem = file_name.native();
  while (stem.size() >= 5 && stem.ends_with(".json")) stem.resize(stem.size() - 5);
  for (unsigned n = 2;; ++n) {
    fs::path candidate = folder / (stem + "_" + std::to_string(n) + ".json");
    if (!entry_exists(candidate)) return candidate;
  }
}

}  // namespace

core::Result<std::uint32_t> migrate_company_todos(const fs::path& root, const std::string& company,
                                                  const fs::path& company_path, const Log& log) {
  fs::path todos = company_path / "_todos";
  std::error_code ec;
  // Looks at the entry itself, so a "_todos" that is a link is not followed; a missing folder is a
  // success with nothing moved.
  if (!fs::is_directory(fs::symlink_status(todos, ec))) return 0u;
  fs::path general = root / "_general_todos";
  if (!entry_exists(general)) {
    fs::create_directories(general, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  auto entries = MV_TRY(list_folder(todos));
  std::uint32_t count = 0;
  for (const auto& e : entries) {
    if (!e.is_file) continue;
    auto text = core::read_text_file(e.path);
    if (!text) {
      log("[Migration] Could not read todo " + e.path.string() + " — left in place.");
      continue;
    }
    auto value = core::parse_json_text(core::without_bom(*text));
    if (!value) {
      log("[Migration] NOT migrating unparseable todo " + e.path.string() + " — left in place.");
      continue;
    }
    // JSON that is not an object has no place for the marks and is moved without them. For company
    // "Acme", the note "call" becomes "[Migrated from company: Acme]" with "call" on the next
    // line.
    if (value->is_object()) {
      std::string old;
      if (auto it = value->find("notes"); it != value->end() && it->is_string()) old = it->get<std::string>();
      (*value)["notes"] = "[Migrated from company: " + company + "]\n" + old;
      (*value)["scope"] = nlohmann::json{{"type", "general"}};
    }
    std::string out;
    try {
      out = core::dump_pretty(*value);
    } catch (const std::exception& ex) {
      return core::fail(core::error_from_json(ex.what()));
    }
    fs::path target = free_target(general, e.path.filename());
    // The write must succeed before the source is removed; on failure the function returns here
    // and the original is still there.
    MV_TRY_VOID(frontmatter::write_atomic(root, target, out));
    // Counts written copies, so a file whose removal fails below is included.
    ++count;
    fs::remove(e.path, ec);
    if (ec) log("[Migration] Could not remove " + e.path.string() + ": " + core::io_error_text(ec));
  }
  // Removes only an empty folder. If anything was left in place, this fails, the reason is logged
  // and the remaining files survive.
  fs::remove(todos, ec);
  if (ec) log("[Migration] Could not remove dir " + todos.string() + ": " + core::io_error_text(ec));
  return count;
}

}  // namespace mv::migration
