/*
 * Splits the page's library document for storage and joins it again on loading. The "snippets" and
 * "templates" lists go to item files, the rest to _meta/library.json. Saving and loading both hold
 * that document's file lock while they touch these files, and a load may write too, when it finds
 * a document but no item folders. store takes the two lists out of the document it is given, so a
 * caller that needs them afterwards must read them back.
 */
#include "modules/library/library_store.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/json_node.h"
#include "core/json_util.h"
#include "core/text.h"
#include "core/try.h"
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
  // Both lists leave the document before it is written, so library.json does not repeat what the
  // item files hold.
  nlohmann::json snippets = take_array_field(doc, "snippets");
  nlohmann::json templates = take_array_field(doc, "templates");
  if (auto w = write_library_items(library_snippets_dir(root), snippets, ItemKind::Snippet); !w) return w;
  if (auto w = write_library_items(library_templates_dir(root), templates, ItemKind::Template); !w) return w;
  // Written last: when an item write fails, library.json stays as it was.
  return frontmatter::write_atomic(root, library_json_path(root), core::dump_pretty(doc));
}

core::Result<nlohmann::json> read_document(const fs::path& p) {
  auto text = MV_TRY(core::read_text_file(p));
  auto doc = core::parse_json_text(core::without_bom(text));
  if (!doc) return core::fail(core::error_from_json(std::move(doc.error())));
  return std::move(*doc);
}

}  // namespace

core::Status save_library(const std::string& library_data, const std::optional<std::string>& vault_path) {
  auto meta = MV_TRY(ensure_meta_dir(vault_path));
  fs::path root = meta.parent_path();
  // Parsed before the lock is taken and before store runs, so text that is not JSON leaves the
  // stored library unchanged.
  auto doc = core::parse_json_text(core::without_bom(library_data));
  if (!doc) return core::fail(core::error_from_json(std::move(doc.error())));
  // One save or load of a vault's library at a time: an overlapping sweep would remove the
  // files another save had just written.
  auto lock = MV_TRY(frontmatter::FileLock::take(root, library_json_path(root)));
  return store(root, *doc);
}

core::Result<std::optional<std::string>> load_library(const std::optional<std::string>& vault_path) {
  auto root_r = MV_TRY(core::resolve_vault_root(vault_path));
  const fs::path& root = root_r;
  fs::path doc_path = library_json_path(root);
  auto lock = MV_TRY(frontmatter::FileLock::take(root, doc_path));

  std::error_code ec;
  // One of the two folders is enough to count the library as split; read_library_items gives an
  // empty list for the other.
  bool folders = fs::is_directory(library_snippets_dir(root), ec) || fs::is_directory(library_templates_dir(root), ec);
  bool doc_exists = fs::exists(doc_path, ec) && !ec;
  // No value means that nothing is stored yet, which differs from a library with empty lists.
  if (!folders && !doc_exists) return std::optional<std::string>{};
  if (!folders) {
    auto single = MV_TRY(read_document(doc_path));
    // Moves lists still inside the document into item files. write_library_items creates its
    // folder even for an empty list, so after a successful split later loads skip this step.
    MV_TRY_VOID(store(root, single));
  }

  // Item folders without a library.json still load, as an object holding just the two lists.
  nlohmann::json doc = nlohmann::json::object();
  if (fs::exists(doc_path, ec) && !ec) {
    auto d = MV_TRY(read_document(doc_path));
    doc = std::move(d);
  }
  auto snippets = MV_TRY(read_library_items(library_snippets_dir(root), ItemKind::Snippet));
  auto templates = MV_TRY(read_library_items(library_templates_dir(root), ItemKind::Template));
  // Only an object can take the two keys; indexing an array or a number by key would throw. Lists
  // from the folders replace any of the same name in the document.
  if (doc.is_object()) {
    doc["snippets"] = std::move(snippets);
    doc["templates"] = std::move(templates);
  }
  return std::optional<std::string>(core::dump_compact(doc));
}

}  // namespace mv::library
