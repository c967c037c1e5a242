#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace mv::core {

// Whether JSON text opens more than `limit` arrays or objects inside one another. Reads the
// bytes once, without recursion and without building anything, so that it can run before a
// reader or a tree copy meets input of any depth. Brackets inside strings do not count.
bool json_text_too_deep(std::string_view text, std::size_t limit);

// Whether a JSON value holds more than `limit` levels of arrays and objects (a scalar has none).
// Walks the value with its own stack, so any depth is safe to check.
bool json_value_too_deep(const nlohmann::json& value, std::size_t limit);

}  // namespace mv::core
