/*
 * Builds the paths of the vault, looks for reports in them and derives stems, job names and
 * readable text from file names. Only ensure_vault_dir and find_report_path touch the disk; the
 * rest works on the given names alone. The name helpers share extension_dot, so they agree on
 * where an extension starts.
 */
#include "modules/reports/layout.h"

#include <chrono>
#include <system_error>

#include <sys/stat.h>

#include "core/text.h"

namespace mv::reports {

namespace fs = std::filesystem;

core::Result<fs::path> ensure_vault_dir(const fs::path& root) {
  std::error_code ec;
  (void)fs::status(root, ec);
  // The status itself is dropped: a missing root is reported through `ec` as well.
  if (ec) {
    std::error_code cec;
    fs::create_directories(root, cec);
    if (cec)
      return core::fail(core::MavrelError::directory("Failed to create reports directory '" + name_text(root.native()) +
                                                     "': " + core::io_error_text(cec)));
  }
  return root;
}

// Each part should be a single folder name, since vault_of_episode goes up exactly three levels.
fs::path episode_dir(const fs::path& root, std::string_view patient, std::string_view specialty,
                     std::string_view episode) {
  fs::path p = root;
  p /= fs::path(std::string(patient));
  p /= fs::path(std::string(specialty));
  p /= fs::path(std::string(episode));
  return p;
}

fs::path vault_of_episode(const fs::path& episode_folder) {
  // "/v/p/s/e" gives "/v". A trailing slash would count as a level of its own.
  return episode_folder.parent_path().parent_path().parent_path();
}

std::optional<fs::path> find_report_path(const fs::path& root, std::string_view patient, std::string_view specialty,
                                         std::string_view episode, std::string_view filename) {
  fs::path ep = episode_dir(root, patient, specialty, episode);
  for (std::string_view folder : kReportFolders) {
    fs::path candidate = ep / fs::path(std::string(folder)) / fs::path(std::string(filename));
    struct stat st;
    // stat follows links, so a link whose target is gone does not count as a report.
    if (::stat(candidate.c_str(), &st) == 0) return candidate;
  }
  return std::nullopt;
}

namespace {
// Position of the dot that starts the extension, or npos.
std::size_t extension_dot(std::string_view name) {
  if (name == "." || name == "..") return std::string_view::npos;
  std::size_t dot = name.rfind('.');
  // A leading dot marks a hidden name, not an extension: ".md" has none, while "a.b.md" has its
  // dot at 3.
  if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
  return dot;
}
}  // namespace

std::string file_stem(std::string_view name) {
  std::size_t dot = extension_dot(name);
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool has_md_extension(std::string_view name) {
  std::size_t dot = extension_dot(name);
  // The comparison is exact, so "x.MD" is not taken.
  return dot != std::string_view::npos && name.substr(dot + 1) == "md";
}

// The leading dot hides the job file, which is how latest_consultation_context passes over it.
std::string job_file_name(std::string_view report_filename) { return "." + file_stem(report_filename) + ".job.json"; }

bool is_utf8(std::string_view s) { return core::is_valid_utf8(s); }

// The replaced form suits display and comparison; opening the file needs the raw bytes.
std::string name_text(std::string_view s) { return core::is_valid_utf8(s) ? std::string(s) : core::utf8_lossy(s); }

std::string_view trim_ws(std::string_view s) { return core::trim_white_space(s); }

}  // namespace mv::reports
