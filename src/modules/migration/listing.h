#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"

namespace mv::migration {

// One entry of a folder listing. `name` is the name as text (U+FFFD for bytes that are not
// UTF-8); `path` keeps the real bytes, so renames and removals act on the entry itself.
struct Entry {
  std::string name;
  std::filesystem::path path;
  bool is_dir = false;       // a folder, links to folders included (for reading)
  bool is_real_dir = false;  // a folder itself, not a link (for moving and removing)
  bool is_file = false;      // a regular file, links to files included
};

// The entries of a folder sorted by the bytes of their names; entries whose type cannot be
// read are left out. Failure: the I/O error conversion.
core::Result<std::vector<Entry>> list_folder(const std::filesystem::path& folder);

// True when something of that name exists (any kind of entry; a dangling link counts).
bool entry_exists(const std::filesystem::path& p);

// Renames `from` to `to` unless `to` exists; the system's error text on failure.
std::expected<void, std::string> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// The system's error text of errno-style code `err`.
std::string system_text(int err);

}  // namespace mv::migration
