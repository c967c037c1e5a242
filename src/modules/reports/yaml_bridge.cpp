/*
 * Turns YAML text and the front matter of a Markdown file into JSON values, leaving the work to
 * the core reader and the front matter splitter and giving each failing step its own error.
 */
#include "modules/reports/yaml_bridge.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/text.h"
#include "core/value.h"
#include "core/vault_path.h"
#include "modules/frontmatter/split.h"

namespace mv::reports {

std::expected<nlohmann::json, std::string> yaml_to_json(std::string_view yaml) { return core::parse_yaml_json(yaml); }

core::Result<std::pair<nlohmann::json, std::string>> parse_frontmatter_untyped_text(std::string_view text,
                                                                                    const std::string& display) {
  auto split = frontmatter::split_frontmatter(text);
  if (!split) return core::fail(core::MavrelError::frontmatter_missing(display));
  auto value = yaml_to_json(split->frontmatter);
  // The reader's message goes into the error next to `display`, so the user learns which file is
  // meant.
  if (!value) return core::fail(core::MavrelError::frontmatter_invalid_yaml(display, std::move(value.error())));
  return std::pair<nlohmann::json, std::string>(std::move(*value), std::string(split->body));
}

// Reads the file and leaves the rest to the text version, which gets the path in display form.
core::Result<std::pair<nlohmann::json, std::string>> parse_frontmatter_untyped(const std::filesystem::path& path) {
  auto text = core::read_text_file(path);
  if (!text) return core::fail(core::MavrelError::file_read(text.error().text()));
  return parse_frontmatter_untyped_text(*text, core::path_display(path));
}

}  // namespace mv::reports
