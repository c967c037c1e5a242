/*
 * Picks the reading form by the value's type; the first part that fails ends the reading, and its
 * error text is returned in place of a half-filled target.
 */
#include "modules/todos/bulk_target_json.h"

#include <nlohmann/json.hpp>

#include "core/json_util.h"

namespace mv::core {

template <>
std::expected<todos::BulkCompleteTarget, std::string> from_json_value<todos::BulkCompleteTarget>(
    const nlohmann::json& v) {
  todos::BulkCompleteTarget t;
  if (v.is_object()) {
    const char* keys[] = {"patientFolder", "line"};
    std::string* fields[] = {&t.patient_folder, &t.line};
    // The folder is checked before the line, so an empty object is told as missing field
    // `patientFolder`.
    for (int i = 0; i < 2; ++i) {
      auto it = v.find(keys[i]);
      if (it == v.end()) return std::unexpected(std::string("missing field `") + keys[i] + "`");
      auto s = json_to_string(*it);
      if (!s) return std::unexpected(std::move(s.error()));
      *fields[i] = std::move(*s);
    }
    return t;
  }
  if (v.is_array()) {
    // Unlike extra object keys, extra elements are refused: ["A"] fails with "invalid length 1"
    // and three strings with "invalid length 3".
    if (v.size() != 2) {
      return std::unexpected("invalid length " + std::to_string(v.size()) +
                             ", expected struct BulkCompleteTarget with 2 elements");
    }
    auto folder = json_to_string(v[0]);
    if (!folder) return std::unexpected(std::move(folder.error()));
    auto line = json_to_string(v[1]);
    if (!line) return std::unexpected(std::move(line.error()));
    return todos::BulkCompleteTarget{std::move(*folder), std::move(*line)};
  }
  return std::unexpected(json_invalid_type(v, "struct BulkCompleteTarget"));
}

}  // namespace mv::core
