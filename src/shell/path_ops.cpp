/*
 * Joins path parts as text alone, without consulting the disk, so ".." is folded without following
 * links; no usable part gives ".".
 */
#include "shell/path_ops.h"

#include <filesystem>

namespace mv::shell {

std::string join_paths(const std::vector<std::string>& parts) {
  std::filesystem::path p;
  for (const auto& part : parts)
    if (!part.empty()) p /= part;
  std::string out = p.lexically_normal().generic_string();
  while (out.size() > 1 && out.ends_with('/')) out.pop_back();
  return out.empty() ? "." : out;
}

}  // namespace mv::shell
