/*
 * Gathers the text of a case's episodes by walking the person folder and appending to one list, in
 * walk order. For each linked episode the report and file folders come first, then the
 * consultation folders, all through the same folder reader. Files or folders that cannot be read
 * are left out, while a bad name, an absent person folder or a failed walk fails the whole call.
 */
#include "modules/cases/case_context.h"

#include <filesystem>
#include <unordered_set>
#include <utility>

#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/cases/case_links.h"
#include "modules/cases/fs_ops.h"
#include "modules/frontmatter/split.h"
#include "modules/reports/episode_metadata.h"

namespace mv::cases {

const core::Record<CaseContextDocument>& CaseContextDocument::record_spec() {
  static const auto spec = core::Record<CaseContextDocument>("CaseContextDocument")
                               .required("path", &CaseContextDocument::path)
                               .required("content", &CaseContextDocument::content);
  return spec;
}

namespace fs = std::filesystem;

namespace {

// Appends the documents of one folder; names already in `seen` are passed over and added.
void build_case_context(const fs::path& folder, const std::string& specialty, const std::string& episode,
                        const std::optional<std::string>& consultation, std::unordered_set<std::string>* seen,
                        std::vector<CaseContextDocument>& out) {
  std::vector<std::string> names;
  // A true result is an error: a folder that cannot be listed adds no documents.
  if (list_names(folder, names)) return;
  for (const auto& raw : names) {
    if (!is_file(folder / raw)) continue;
    // The raw name stays in use for disk access and for `seen`; the lossy copy, whose bytes may
    // differ, goes only into the output.
    std::string name = core::utf8_lossy(raw);
    if (name.starts_with('.')) continue;
    // The name is claimed before the file is read, so a first spelling that cannot be read still
    // hides the second. Consultation folders pass null and skip this check.
    if (seen != nullptr && !seen->insert(raw).second) continue;
    std::string path = specialty + "/" + episode + "/";
    if (consultation) path += *consultation + "/";
    path += name;
    std::string content;
    // The match is case-sensitive: "scan.pdf" and "NOTE.MD" both become a placeholder such as
    // "[File: scan.pdf]", and their bytes are never read.
    if (name.ends_with(".md")) {
      auto text = core::read_text_file(folder / raw);
      if (!text) continue;
      if (auto split = frontmatter::split_frontmatter(*text)) {
        content = std::string(core::trim_white_space_start(split->body));
      } else {
        content = std::move(*text);
      }
    } else {
      content = "[File: " + name + "]";
    }
    out.push_back({std::move(path), std::move(content)});
  }
}

}  // namespace

core::Result<std::vector<CaseContextDocument>> get_case_context(const std::string& patient, const std::string& case_id,
                                                                const std::optional<std::string>& vault_path) {
  MV_TRY_VOID(core::validate_path_segment(patient, "Patient name"));
  MV_TRY_VOID(core::validate_path_segment(case_id, "Case ID"));
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  fs::path person = root / patient;
  if (!path_exists(person)) {
    return core::fail(core::MavrelError::file_not_found("Patient folder '" + patient + "' not found"));
  }
  std::vector<CaseContextDocument> out;
  auto walked = walk_case_episodes(
      person, case_id,
      [&](const std::string& specialty, const std::string& episode, const fs::path& folder,
          const reports::EpisodeMetadata&) {
        // "Reports"/"reports" and "Files"/"files" each give a file name once, the first spelling winning.
        for (const auto& pair : {std::pair{"Reports", "reports"}, std::pair{"Files", "files"}}) {
          // A fresh set for each pair: "Files/a.md" is kept even when "Reports/a.md" exists. Where
          // the file system ignores case, both spellings open one folder, and the set keeps its
          // files from being added twice.
          std::unordered_set<std::string> seen;
          for (const char* name : {pair.first, pair.second}) {
            if (is_folder(folder / name))
              build_case_context(folder / name, specialty, episode, std::nullopt, &seen, out);
          }
        }
        std::vector<std::string> entries;
        // Leaves only this episode's callback; what its report and file folders gave stays in
        // `out`.
        if (list_names(folder, entries)) return;
        for (const auto& entry : entries) {
          if (!entry.starts_with("Consultation_") || !is_folder(folder / entry)) continue;
          build_case_context(folder / entry, specialty, episode, core::utf8_lossy(entry), nullptr, out);
        }
      });
  if (!walked) return core::fail(std::move(walked.error()));
  return out;
}

}  // namespace mv::cases
