#pragma once

// Reading a BulkCompleteTarget from the page's JSON: an object {"patientFolder", "line"} (other
// keys ignored) or an array of exactly two strings, folder first.

#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "modules/todos/todo_file.h"

namespace mv::core {
template <class T>
std::expected<T, std::string> from_json_value(const nlohmann::json& v);
template <>
std::expected<todos::BulkCompleteTarget, std::string> from_json_value<todos::BulkCompleteTarget>(
    const nlohmann::json& v);
}  // namespace mv::core
