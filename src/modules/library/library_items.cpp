/*
 * Stores a JSON list of items as one ".md" file each in a folder, and reads such a folder back
 * into a list. A save names each file after its item's id, carries hand-added front matter keys
 * over from the file it replaces, then sweeps files the list did not produce. A read skips files
 * that do not parse. Both kinds run through the same templates, chosen by ItemKind. Callers must
 * keep two saves of one folder from overlapping, because each sweep knows only its own list.
 */
#include "modules/library/library_items.h"

#include <iostream>
#include <set>
#include <system_error>

#include "core/slug.h"
#include "core/text.h"
#include "core/try.h"
#include "modules/frontmatter/frontmatter.h"
#include "modules/migration/listing.h"

namespace mv::library {

namespace fs = std::filesystem;

namespace {

// Both kinds use this one field list and differ only in the record's name. Keys that match no
// field are collected in extra.
template <class T>
core::Record<T> item_spec(std::string_view name) {
  return core::Record<T>(name, core::Absent::Omit)
      .required("id", &T::id)
      .required("name", &T::name)
      .field("categories", &T::categories)
      .field("sessionDocument", &T::session_document)
      .field("sessionDocumentType", &T::session_document_type)
      .field("sessionDocumentLabel", &T::session_document_label)
      .catch_all(&T::extra)
      .field("starred", &T::starred);
}

}  // namespace

template <>
const core::Record<SnippetFrontmatter>& SnippetFrontmatter::record_spec() {
  static const auto spec = item_spec<SnippetFrontmatter>("SnippetFrontmatter");
  return spec;
}

template <>
const core::Record<TemplateFrontmatter>& TemplateFrontmatter::record_spec() {
  static const auto spec = item_spec<TemplateFrontmatter>("TemplateFrontmatter");
  return spec;
}

namespace {

const char* word(ItemKind k) { return k == ItemKind::Snippet ? "snippet" : "template"; }

// An item as the page sends and lists it: the front matter's fields and the content. Members
// of another kind read as unset, and categories that are no texts are left out.
template <class T>
struct Item : T {
  // Goes to the file's body, while the fields inherited from T become the front matter;
  // write_items separates the two by moving the item into a plain T.
  std::string content;
  static const core::Record<Item>& record_spec() {
    static const auto spec = core::Record<Item>("Item", core::Absent::Omit)
                                 .required("id", &T::id)
                                 .field("name", &T::name)
                                 .field("categories", &T::categories)
                                 .json_skip_bad_items()
                                 .field("starred", &T::starred)
                                 .field("content", &Item::content)
                                 .field("sessionDocument", &T::session_document)
                                 .field("sessionDocumentType", &T::session_document_type)
                                 .field("sessionDocumentLabel", &T::session_document_label)
                                 .json_lenient();
    return spec;
  }
};

template <class T>
core::Status write_items(const fs::path& folder, const nlohmann::json& items, ItemKind kind) {
  // The folder must lie three levels below the vault, as library_snippets_dir and
  // library_templates_dir build it.
  const fs::path vault = folder.parent_path().parent_path().parent_path();  // <vault>/_meta/library/<kind>
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  // File names given out by this save. They keep names unique within the list and later protect
  // these files from the sweep.
  std::set<std::string> written;
  if (items.is_array()) {
    for (const auto& item : items) {
      // contains is asked first, as a const JSON object must not be indexed with a key it lacks. A
      // bad item ends the save before the sweep: items ahead of it are already written, and no
      // leftover file has been removed.
      if (!item.is_object() || !item.contains("id") || !item["id"].is_string())
        return core::fail(
            core::MavrelError::validation(kind == ItemKind::Snippet ? "Snippet missing id" : "Template missing id"));
      auto read = core::from_json_value<Item<T>>(item);
      if (!read) return core::fail(core::MavrelError::validation(read.error()));
      std::string body = std::move(read->content);
      T fm = std::move(*read);
      // Ids whose slugs coincide get "-2", "-3", … so that no item replaces another on disk.
      std::string slug = core::slugify(fm.id);
      std::string file = slug + ".md";
      // Three ids with the slug "note" give note.md, note-2.md and note-3.md, numbered in list
      // order. Only names of this save count as used; a file from an earlier save is replaced.
      for (int n = 2; written.count(file); ++n) file = slug + "-" + std::to_string(n) + ".md";
      written.insert(file);
      fs::path path = folder / file;
      if (fs::exists(path, ec)) {
        // The record read from the page has no place for hand-added keys, so they are taken from
        // the old file before the write replaces it. An old file that does not parse contributes
        // none.
        if (auto old = frontmatter::parse_frontmatter<T>(path)) fm.extra = std::move(old->first.extra);
      }
      // A non-empty body ends with a newline on disk. read_items strips all trailing newlines, so
      // "text" comes back as "text", and so does "text\n\n".
      if (!body.empty() && body.back() != '\n') body += '\n';
      if (auto w = frontmatter::write_frontmatter_file<T>(vault, path, fm, body); !w) return w;
    }
  }
  auto entries = migration::list_folder(folder);
  // The items are already on disk here, so a failed listing only skips the sweep and the save
  // still succeeds.
  if (!entries) return {};
  for (const auto& e : *entries) {
    if (e.path.extension() != ".md") continue;
    // A file whose name is not valid UTF-8 is left in place, whatever it holds.
    if (!core::is_valid_utf8(e.path.filename().native())) continue;
    std::string file = e.path.filename().string();
    if (written.count(file)) continue;
    // Parsing decides what may be deleted: a file whose front matter was broken by a hand edit
    // stays, so its text is not lost. With an empty list, the parseable files go.
    if (frontmatter::parse_frontmatter<T>(e.path)) {
      fs::remove(e.path, ec);
    } else {
      std::cerr << "[Library] NOT sweeping unparseable file " << file << " — fix its frontmatter to re-list it."
                << '\n';
    }
  }
  return {};
}

template <class T>
core::Result<nlohmann::json> read_items(const fs::path& folder, ItemKind kind) {
  nlohmann::json out = nlohmann::json::array();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  // Unlike in the sweep, a failed listing is an error here; otherwise an unreadable folder would
  // look like an empty library.
  auto entries = MV_TRY(migration::list_folder(folder));
  for (const auto& e : entries) {
    if (e.path.extension() != ".md") continue;
    auto parsed = frontmatter::parse_frontmatter<T>(e.path);
    if (!parsed) {
      std::cerr << "[Library] Skipping malformed " << word(kind) << " " << e.path.string() << ": "
                << core::describe_error(parsed.error()) << '\n';
      continue;
    }
    // The first initialiser fills the inherited front matter, the second the content.
    Item<T> item{std::move(parsed->first), std::move(parsed->second)};
    while (!item.content.empty() && item.content.back() == '\n') item.content.pop_back();
    out.push_back(nlohmann::json(core::to_json_value(item)));
  }
  return out;
}

}  // namespace

fs::path library_snippets_dir(const fs::path& root) { return root / "_meta" / "library" / "snippets"; }
fs::path library_templates_dir(const fs::path& root) { return root / "_meta" / "library" / "templates"; }

core::Status write_library_items(const fs::path& folder, const nlohmann::json& items, ItemKind kind) {
  return kind == ItemKind::Snippet ? write_items<SnippetFrontmatter>(folder, items, kind)
                                   : write_items<TemplateFrontmatter>(folder, items, kind);
}

core::Result<nlohmann::json> read_library_items(const fs::path& folder, ItemKind kind) {
  return kind == ItemKind::Snippet ? read_items<SnippetFrontmatter>(folder, kind)
                                   : read_items<TemplateFrontmatter>(folder, kind);
}

nlohmann::json take_array_field(nlohmann::json& document, const std::string& key) {
  if (!document.is_object()) return nlohmann::json::array();
  auto it = document.find(key);
  if (it == document.end()) return nlohmann::json::array();
  // Moved out before the erase, which invalidates the iterator. The key goes even when its value
  // is no array: {"snippets": 5, "x": 1} gives an empty list and leaves {"x": 1}.
  nlohmann::json value = std::move(*it);
  document.erase(it);
  return value.is_array() ? value : nlohmann::json::array();
}

}  // namespace mv::library
