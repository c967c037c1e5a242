/*
 * Each question makes its own stat call and nothing is cached, so an answer can go stale.
 */
#include "core/file_state.h"

#include <sys/stat.h>

namespace mv::core {

bool path_exists(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

bool path_is_dir(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace mv::core
