#pragma once

// Snippets and templates of the page's library, one Markdown file per item: front matter
// id, name, categories, the session-document choices of a snippet, keys added by hand, then
// starred; the item's content as the body.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/record.h"

namespace mv::library {

enum class ItemKind { Snippet, Template };

// The front matter of an item file. Snippets and templates share the fields; their readers name
// them "struct SnippetFrontmatter" and "struct TemplateFrontmatter".
template <ItemKind K>
struct ItemFrontmatter {
  std::string id;
  std::string name;
  std::vector<std::string> categories;
  // The page's session-document choices of a snippet; kept so they survive a restart.
  std::optional<bool> session_document;
  std::optional<std::string> session_document_type;
  std::optional<std::string> session_document_label;
  std::map<std::string, core::Value> extra;
  bool starred = false;

  static const core::Record<ItemFrontmatter>& record_spec();
};
using SnippetFrontmatter = ItemFrontmatter<ItemKind::Snippet>;
using TemplateFrontmatter = ItemFrontmatter<ItemKind::Template>;
template <>
const core::Record<SnippetFrontmatter>& SnippetFrontmatter::record_spec();
template <>
const core::Record<TemplateFrontmatter>& TemplateFrontmatter::record_spec();

std::filesystem::path library_snippets_dir(const std::filesystem::path& root);
std::filesystem::path library_templates_dir(const std::filesystem::path& root);

// Makes the folder hold exactly the listed items (plus leftover files that do not parse,
// which are kept and named on standard error).
core::Status write_library_items(const std::filesystem::path& folder, const nlohmann::json& items, ItemKind kind);

// The items stored in the folder, in listing order; malformed files are skipped with a line on
// standard error. A missing folder gives an empty list.
core::Result<nlohmann::json> read_library_items(const std::filesystem::path& folder, ItemKind kind);

// Removes `key` from an object document and returns its value when that is an array; an
// empty list otherwise.
nlohmann::json take_array_field(nlohmann::json& document, const std::string& key);

}  // namespace mv::library
