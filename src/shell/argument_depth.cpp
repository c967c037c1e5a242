/*
 * Checks a command's JSON arguments against the nesting limit and returns the text of the refusal,
 * naming the first member that is too deep when the arguments form an object.
 */
#include "shell/argument_depth.h"

#include <nlohmann/json.hpp>

#include "core/json_node.h"
#include "core/nesting.h"
#include "lib/command.h"

namespace mv::shell {

std::optional<std::string> too_deep_argument(std::string_view command, const nlohmann::json& args) {
  constexpr const char* kReason = "recursion limit exceeded";
  // The limit is applied to each member's value, so the enclosing object does not count as a
  // level.
  if (args.is_object()) {
    for (const auto& [key, value] : args.items())
      if (core::json_value_too_deep(value, core::kJsonDepthLimit))
        return lib::detail::argument_error(command, key, kReason);
    return std::nullopt;
  }
  if (core::json_value_too_deep(args, core::kJsonDepthLimit))
    return "invalid args for command `" + std::string(command) + "`: " + kReason;
  return std::nullopt;
}

}  // namespace mv::shell
