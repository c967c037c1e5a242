#pragma once

#include <functional>
#include <string>

namespace mv::migration {

// Where the "[Migration]" lines go: standard error, or a test's collector.
using Log = std::function<void(const std::string& line)>;
Log stderr_log();

}  // namespace mv::migration
