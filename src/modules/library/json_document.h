#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace mv::library {

// One JSON value of any kind read from text, as the page's documents are stored: objects as
// key-ordered maps. More than 128 levels of nesting are refused. Failure: ParseError with the
// reader's message.
core::Result<nlohmann::json> parse_json_document(std::string_view text);

}  // namespace mv::library
