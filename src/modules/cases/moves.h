#pragma once

// Refiling under another specialty or episode of the same person: a whole episode folder, a
// report (with its job file and the recording it names), a recording, a consultation folder.
// Each move is one rename per file or folder, followed by a repair of the moved reports'
// "specialty:"/"episode:" lines; a move that fails part-way puts back every file it had
// moved or rewritten.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"

namespace mv::cases {

// Both paths back when the move may go ahead; creates the destination's parent folders.
// ValidationError "Source and destination are the same", FileNotFound "Source not found: …",
// ValidationError "An item with the same name already exists at the destination: …",
// DirectoryError "Failed to create destination parent …: …".
core::Result<std::pair<std::filesystem::path, std::filesystem::path>> check_move(
    const std::filesystem::path& source, const std::filesystem::path& destination);

// The recording a report's front matter names on its first "recording:" line, outer quotes
// removed; none when the file cannot be read or names none.
std::optional<std::string> linked_recording_of_report(const std::filesystem::path& report);

struct EpisodeMove {
  std::string patient;
  std::optional<std::string> from_specialty;
  std::string to_specialty;
  std::string episode;
  std::optional<std::string> vault_path;
};
// "patient/toSpecialty/episode" on success.
core::Result<std::string> move_episode(const EpisodeMove& m);

struct ItemMove {
  std::string patient;
  std::optional<std::string> from_specialty;
  std::string from_episode;
  std::string to_specialty;
  std::string to_episode;
  std::string name;  // file name, or the consultation folder's name
  std::optional<std::string> vault_path;
};
// The destination path as text on success.
core::Result<std::string> move_report(const ItemMove& m);
core::Result<std::string> move_recording(const ItemMove& m);
core::Result<std::string> move_consultation(const ItemMove& m);

}  // namespace mv::cases
