#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/error.h"

namespace mv::frontmatter {

// Stores a whole file so that readers see the old or the new content, never a mix: writes
// "<file name>.tmp" beside the target (a hidden name of this write's own when the target's lock
// cannot hold other copies off), flushes it to disk and renames it over the target, all under
// the target's FileLock in `vault` (the vault root the call was given; empty for a file of no
// vault). Failures: FileWriteError ("Invalid target path: <path>" for a
// path without a file name, the lock's busy error when another copy of the program keeps the
// file, else the system's text) or RenameError; the temporary file is removed and the old
// target is left as it was. Creates no folders.
core::Status write_atomic(const std::filesystem::path& vault, const std::filesystem::path& target,
                          std::string_view content);

// The same write for stores whose failures are reported as the system's error: the error code
// of the failed step (EINVAL for a path without a file name, EBUSY when another copy of the
// program keeps the file), or none on success. The new file is created with `mode` (less the
// process's umask), so a file only its owner may read is never readable by others meanwhile.
std::error_code write_atomic_code(const std::filesystem::path& vault, const std::filesystem::path& target,
                                  std::string_view content, unsigned mode = 0666);

}  // namespace mv::frontmatter
