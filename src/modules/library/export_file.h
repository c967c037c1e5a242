#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

namespace mv::library {

// Writes `content` to the path the user picked: created or cut to length zero, no folder
// created, no temporary file. Failures carry the system's text (FileNotFound when the folder
// does not exist, FileReadError otherwise).
core::Status write_export_file(const std::string& path, std::string_view content);

}  // namespace mv::library
