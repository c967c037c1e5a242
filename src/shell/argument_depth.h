#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace mv::shell {

// The refusal of a shell command's arguments that nest arrays and objects deeper than the
// command table allows for any argument, or none. Each member of an argument object is one
// argument (as for the application's commands); arguments that are not an object count as one.
// Checked without recursion, before a handler copies, writes out or walks any of them.
std::optional<std::string> too_deep_argument(std::string_view command, const nlohmann::json& args);

}  // namespace mv::shell
