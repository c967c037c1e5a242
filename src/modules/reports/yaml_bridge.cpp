#include "modules/reports/yaml_bridge.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/text.h"
#include "core/value.h"
#include "core/vault_path.h"
#include "modules/frontmatter/split.h"

namespace mv::reports {

namespace {
constexpr std::size_t kJsonDepthLimit = 128;

// Deepest nesting of arrays and objects in a JSON text, strings skipped.
std::size_t json_depth(std::string_view t) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  return deepest;
}
}  // namespace

std::expected<nlohmann::json, std::string> yaml_to_json(std::string_view yaml) { return core::parse_yaml_json(yaml); }

std::expected<nlohmann::json, std::string> parse_json_text(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(std::string("expected value at line 1 column 1"));
  if (json_depth(text) > kJsonDepthLimit) return std::unexpected(std::string("recursion limit exceeded"));
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

core::Result<std::pair<nlohmann::json, std::string>> parse_frontmatter_untyped_text(std::string_view text,
                                                                                     const std::string& display) {
  auto split = frontmatter::split_frontmatter(text);
  if (!split) return core::fail(core::MavrelError::frontmatter_missing(display));
  auto value = yaml_to_json(split->frontmatter);
  if (!value) return core::fail(core::MavrelError::frontmatter_invalid_yaml(display, std::move(value.error())));
  return std::pair<nlohmann::json, std::string>(std::move(*value), std::string(split->body));
}

core::Result<std::pair<nlohmann::json, std::string>> parse_frontmatter_untyped(const std::filesystem::path& path) {
  auto text = core::read_text_file(path);
  if (!text) return core::fail(core::MavrelError::file_read(std::move(text.error().text())));
  return parse_frontmatter_untyped_text(*text, core::path_display(path));
}

}  // namespace mv::reports
