#pragma once

#include <string>

#include "core/error.h"

namespace mv::lib {

// The whole file at `path` as UTF-8 text: a missing path gives FileNotFound, any other failure
// (content that is not UTF-8 included) FileReadError, with the system's text.
core::Result<std::string> read_text_file_utf8(const std::string& path);

}  // namespace mv::lib
