/*
 * Tests for regular files and lists folders in byte order, reporting listing errors as codes.
 */
#include "modules/cases/fs_ops.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace mv::cases {

namespace fs = std::filesystem;

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::error_code list_names(const fs::path& dir, std::vector<std::string>& names) {
  names.clear();
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return ec;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  // A failed increment turns `it` into the end iterator, so the loop may end without its own test
  // seeing the error.
  if (ec) {
    names.clear();
    return ec;
  }
  std::sort(names.begin(), names.end());
  return {};
}

}  // namespace mv::cases
