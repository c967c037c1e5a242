#pragma once

// The generic YAML reading the vault views need, on top of the record framework: a front
// matter as an untyped JSON value (mappings become objects with sorted keys).

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace mv::reports {

// A YAML text as a JSON value, or the reader's message.
std::expected<nlohmann::json, std::string> yaml_to_json(std::string_view yaml);

// Reads a Markdown file into its front matter as an untyped value and its body: FileReadError
// when the file cannot be read as UTF-8, FrontmatterMissing without front matter,
// FrontmatterInvalidYaml when the YAML does not read.
core::Result<std::pair<nlohmann::json, std::string>> parse_frontmatter_untyped(const std::filesystem::path& path);

// The same on a text already read; `display` names the file in errors.
core::Result<std::pair<nlohmann::json, std::string>> parse_frontmatter_untyped_text(std::string_view text,
                                                                                    const std::string& display);

}  // namespace mv::reports
