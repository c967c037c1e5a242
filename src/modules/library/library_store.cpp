#include "modules/library/library_store.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/json_node.h"
#include "core/json_util.h"
#include "core/text.h"
#include "core/vault_path.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/library/library_items.h"
#include "modules/library/settings_store.h"

namespace mv::library {

namespace fs = std::filesystem;

namespace {

fs::path library_json_path(const fs::path& root) { return root / "_meta" / "library.json"; }

// Writes the items and what is left of the document.
core::Status store(const fs::path& root, nlohmann::json& doc) {
  nlohmann::json snippets = take_array_field(doc, "snippets");
  nlohmann::json templates = take_array_field(doc, "templates");
  if (auto w = write_library_items(library_snippets_dir(root), snippets, ItemKind::Snippet); !w) return w;
  if (auto w = write_library_items(library_templates_dir(root), templates, ItemKind::Template); !w) return w;
  return frontmatter::write_atomic(library_json_path(root), core::dump_pretty(doc));
}

core::Result<nlohmann::json> read_document(const fs::path& p) {
  auto text = core::read_text_file(p);
  if (!text) return core::fail(std::move(text.error()));
  auto doc = core::parse_json_text(core::without_bom(*text));
  if (!doc) return core::fail(core::error_from_json(std::move(doc.error())));
  return std::move(*doc);
}

}  // namespace

core::Status save_library(const std::string& library_data, const std::optional<std::string>& vault_path) {
  auto meta = ensure_meta_dir(vault_path);
  if (!meta) return core::fail(std::move(meta.error()));
  fs::path root = meta->parent_path();
  auto doc = core::parse_json_text(core::without_bom(library_data));
  if (!doc) return core::fail(core::error_from_json(std::move(doc.error())));
  // One save or load of a vault's library at a time: an overlapping sweep would remove the
  // files another save had just written.
  frontmatter::FileLock lock(library_json_path(root));
  if (!lock.held()) return core::fail(lock.busy_error());
  return store(root, *doc);
}

core::Result<std::optional<std::string>> load_library(const std::optional<std::string>& vault_path) {
  auto root_r = core::resolve_vault_root(vault_path);
  if (!root_r) return core::fail(std::move(root_r.error()));
  const fs::path root = *root_r;
  fs::path doc_path = library_json_path(root);
  frontmatter::FileLock lock(doc_path);
  if (!lock.held()) return core::fail(lock.busy_error());

  std::error_code ec;
  bool folders = fs::is_directory(library_snippets_dir(root), ec) || fs::is_directory(library_templates_dir(root), ec);
  bool doc_exists = fs::exists(doc_path, ec) && !ec;
  if (!folders && !doc_exists) return std::optional<std::string>{};
  if (!folders) {
    auto single = read_document(doc_path);
    if (!single) return core::fail(std::move(single.error()));
    if (auto s = store(root, *single); !s) return core::fail(std::move(s.error()));
  }

  nlohmann::json doc = nlohmann::json::object();
  if (fs::exists(doc_path, ec) && !ec) {
    auto d = read_document(doc_path);
    if (!d) return core::fail(std::move(d.error()));
    doc = std::move(*d);
  }
  auto snippets = read_library_items(library_snippets_dir(root), ItemKind::Snippet);
  if (!snippets) return core::fail(std::move(snippets.error()));
  auto templates = read_library_items(library_templates_dir(root), ItemKind::Template);
  if (!templates) return core::fail(std::move(templates.error()));
  if (doc.is_object()) {
    doc["snippets"] = std::move(*snippets);
    doc["templates"] = std::move(*templates);
  }
  return std::optional<std::string>(core::dump_compact(doc));
}

}  // namespace mv::library
