/*
 * Moves a recording into the Recordings folder of an episode in the vault, with its transcript
 * beside it as a text file. The names in the request are checked before any folder is made; then
 * numbered names are tried until the copy succeeds, and only after that is the source removed. A
 * transcript that cannot be written is logged and does not fail the save.
 */
#include "modules/transcription/vault_recordings.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <system_error>
#include <sys/stat.h>

#include "core/clock.h"
#include "core/vault_path.h"
#include "modules/transcription/normalize.h"
#include "modules/transcription/text.h"

namespace mv::transcription {
namespace {

// The result looks like "20240305_140709_recording". Two saves within one second get the same stem
// and are told apart by the numbering in save_recording_to_vault.
std::string local_stamp() {
  const std::tm tm = core::local_calendar_now();
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &tm);
  return std::string(buf) + "_recording";
}

// lstat looks at the link itself, so a symbolic link with no target still counts as a taken name.
bool exists_no_follow(const std::filesystem::path& p) {
  struct stat sb {};
  return ::lstat(p.c_str(), &sb) == 0;
}

}  // namespace

core::Result<std::string> save_recording_to_vault(const SaveRecordingRequest& req) {
  if (auto s = core::validate_path_segment(req.patient_folder, "Patient name"); !s) return core::fail(s.error());
  if (auto s = core::validate_path_segment(req.specialty, "Specialty"); !s) return core::fail(s.error());
  if (auto s = core::validate_path_segment(req.episode_name, "Episode"); !s) return core::fail(s.error());
  std::string target;
  // A target of nothing but white space becomes empty and is treated as not given, so the time
  // stamp is used.
  if (req.target_filename) target = std::string(trim_unicode(*req.target_filename));
  if (!target.empty() && (target.find('/') != std::string::npos || target.find('\\') != std::string::npos ||
                          target.find("..") != std::string::npos || target.find('\0') != std::string::npos)) {
    return core::fail(core::MavrelError::validation("Target filename contains invalid path characters"));
  }
  auto root = core::resolve_vault_root(req.vault_path);
  if (!root) return core::fail(root.error());

  struct stat sb {};
  if (::stat(req.source_path.c_str(), &sb) != 0) {
    return core::fail(core::MavrelError::file_not_found("Recording not found: " + req.source_path));
  }
  std::string ext = file_extension_text(req.source_path, "webm");

  auto folder = *root / req.patient_folder / req.specialty / req.episode_name / "Recordings";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    return core::fail(core::MavrelError::directory("Failed to create Recordings folder: " + core::io_error_text(ec)));

  std::string stem;
  if (!target.empty()) {
    auto dot = target.rfind('.');
    // The target's own extension is dropped in favour of the source's: "visit.mp3" gives "visit".
    // A leading dot does not count, so ".notes" stays whole.
    stem = (dot != std::string::npos && dot > 0) ? target.substr(0, dot) : target;
  } else {
    stem = local_stamp();
  }

  // Saving a stored recording again under its own name leaves it where it is.
  auto wanted = folder / (stem + "." + ext);
  // This compares the files, not the path texts. Without the early return the loop would find the
  // name taken, copy to "name (2)" and remove the original.
  if (std::filesystem::equivalent(req.source_path, wanted, ec)) {
    if (!is_valid_utf8(wanted.string())) return core::fail(core::MavrelError::validation("Invalid destination path"));
    return wanted.string();
  }

  std::filesystem::path dest, sidecar;
  for (int n = 1;; ++n) {
    std::string s = n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
    dest = folder / (s + "." + ext);
    sidecar = folder / (s + ".txt");
    // Audio and transcript share one stem, so both names must be free: if only "visit.txt" exists,
    // the pair becomes "visit (2)". This also keeps the truncating write below away from an older
    // transcript.
    if (exists_no_follow(dest) || exists_no_follow(sidecar)) continue;
    ec.clear();
    // Without overwrite the copy refuses an existing target, so a name taken meanwhile is
    // never replaced either.
    std::filesystem::copy_file(req.source_path, dest, std::filesystem::copy_options::none, ec);
    if (ec == std::errc::file_exists) continue;
    if (ec)
      return core::fail(core::MavrelError::file_write("Failed to save recording to vault: " + core::io_error_text(ec)));
    break;
  }

  if (req.transcript) {
    std::string_view text = trim_unicode(*req.transcript);
    if (!text.empty()) {
      std::ofstream out(sidecar, std::ios::binary | std::ios::trunc);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.close();
      // Checked after close, because buffered text may only reach the disk then and fail there.
      if (!out) {
        std::cerr << "Warning: failed to write transcript sidecar " << sidecar.string() << ": "
                  << core::io_error_text(std::error_code(errno, std::generic_category())) << "\n";
      }
    }
  }

  // The result is not looked at: the copy is already in the vault, so a source that cannot be
  // removed does not fail the save.
  std::filesystem::remove(req.source_path, ec);
  if (!is_valid_utf8(dest.string())) return core::fail(core::MavrelError::validation("Invalid destination path"));
  return dest.string();
}

}  // namespace mv::transcription
