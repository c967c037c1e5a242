/*
 * Leaves the test for an existing target and the rename to one Linux renameat2 call, returning
 * errno on failure.
 */
#include "core/rename.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>

namespace mv::core {

std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  return std::error_code(errno, std::generic_category());
}

}  // namespace mv::core
