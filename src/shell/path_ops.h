#pragma once

#include <string>
#include <vector>

namespace mv::shell {

// Joins path parts with "/" and normalises the result lexically ("a/./b/../c" → "a/c"); an
// absolute part restarts the path. No trailing separator is kept except for the root.
std::string join_paths(const std::vector<std::string>& parts);

}  // namespace mv::shell
