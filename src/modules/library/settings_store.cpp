/*
 * Keeps the page's settings as one JSON file in the vault, with provider keys blanked before the
 * text reaches the disk. Saving parses, strips and rewrites the whole document, while loading
 * hands back the stored text unparsed. The redaction pass applies the same stripping to a file
 * already on disk, so both writers leave the same form.
 */
#include "modules/library/settings_store.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "core/file_state.h"
#include "core/json_node.h"
#include "core/json_util.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"

namespace mv::library {

namespace fs = std::filesystem;

namespace {

// Folds ASCII letters only, so "OLLAMA" and "Ollama" both match. The length test comes first
// because the loop reads six characters unchecked.
bool is_ollama(const std::string& key) {
  if (key.size() != 6) return false;
  static constexpr char kName[] = "ollama";
  for (std::size_t i = 0; i < 6; ++i) {
    char c = key[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kName[i]) return false;
  }
  return true;
}

// A missing file and a file whose existence cannot be established count alike.

}  // namespace

core::Result<fs::path> ensure_meta_dir(const std::optional<std::string>& vault_path) {
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  fs::path meta = root / "_meta";
  std::error_code ec;
  if (!fs::exists(meta, ec)) {
    // exists also gives false when the check itself fails; this call then overwrites ec, so only
    // its own outcome is tested.
    fs::create_directories(meta, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  return meta;
}

fs::path settings_path(const fs::path& root) { return root / "_meta" / "settings.json"; }

core::Result<std::optional<std::string>> load_settings(const std::optional<std::string>& vault_path) {
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  fs::path p = settings_path(root);
  if (!core::path_exists(p)) return std::optional<std::string>{};
  auto text = MV_TRY(core::read_text_file(p));
  return std::optional<std::string>(std::move(text));
}

// Works in place and leaves the document alone where a level is absent or not an object.
void strip_settings_api_keys(nlohmann::json& document) {
  if (!document.is_object()) return;
  auto llm = document.find("llm");
  if (llm == document.end() || !llm->is_object()) return;
  auto creds = llm->find("credentials");
  if (creds == llm->end() || !creds->is_object()) return;
  for (auto& [provider, entry] : creds->items()) {
    if (is_ollama(provider)) continue;
    if (!entry.is_object()) continue;
    auto key = entry.find("apiKey");
    if (key == entry.end() || !key->is_string() || key->get_ref<const std::string&>().empty()) continue;
    *key = "";
  }
}

core::Status save_settings(const std::string& settings_data, const std::optional<std::string>& vault_path) {
  auto meta = MV_TRY(ensure_meta_dir(vault_path));
  // Parsing precedes the write, so invalid JSON returns an error and the stored file stays as it
  // was.
  auto doc = core::parse_json_text(core::without_bom(settings_data));
  if (!doc) return core::fail(core::error_from_json(std::move(doc.error())));
  strip_settings_api_keys(*doc);
  return frontmatter::write_atomic(meta.parent_path(), meta / "settings.json", core::dump_pretty(*doc));
}

core::Result<int> redact_settings_api_keys(const fs::path& root) {
  fs::path p = settings_path(root);
  if (!core::path_exists(p)) return 2;
  // Held from before the read until the return, so the read, the comparison and the write form one
  // step.
  auto lock = MV_TRY(frontmatter::FileLock::take(root, p));
  auto text = MV_TRY(core::read_text_file(p));
  auto doc = core::parse_json_text(core::without_bom(text));
  if (!doc) return core::fail(core::error_from_json(std::move(doc.error())));
  // Both dumps come from the parsed document, so the file's indentation does not count as a
  // change. An apiKey of "abc" becomes "" and gives 1; a second run gives 0.
  std::string before = core::dump_compact(*doc);
  strip_settings_api_keys(*doc);
  if (core::dump_compact(*doc) == before) return 0;
  MV_TRY_VOID(frontmatter::write_atomic(root, p, core::dump_pretty(*doc)));
  return 1;
}

}  // namespace mv::library
