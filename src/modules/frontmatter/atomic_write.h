#pragma once

#include <filesystem>
#include <string_view>

#include "core/error.h"

namespace mv::frontmatter {

// Stores a whole file so that readers see the old or the new content, never a mix: writes
// "<file name>.tmp" beside the target, flushes it to disk and renames it over the target, all
// under the target's FileLock. Failures: FileWriteError ("Invalid target path: <path>" for a
// path without a file name, else the system's text) or RenameError; the temporary file is
// removed and the old target is left as it was. Creates no folders.
core::Status write_atomic(const std::filesystem::path& target, std::string_view content);

}  // namespace mv::frontmatter
