#include "core/nesting.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace mv::core {

bool json_value_too_deep(const nlohmann::json& value, std::size_t limit) {
  if (!value.is_structured()) return false;
  // Each entry is a container and the depth at which it stands (the outermost is 1).
  std::vector<std::pair<const nlohmann::json*, std::size_t>> stack{{&value, 1}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > limit) return true;
    for (const auto& child : *node) {
      if (child.is_structured()) stack.emplace_back(&child, depth + 1);
    }
  }
  return false;
}

}  // namespace mv::core
