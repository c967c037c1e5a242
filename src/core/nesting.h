#pragma once

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

namespace mv::core {

// Whether a JSON value holds more than `limit` levels of arrays and objects (a scalar has none).
// Walks the value with its own stack, so any depth is safe to check.
bool json_value_too_deep(const nlohmann::json& value, std::size_t limit);

}  // namespace mv::core
