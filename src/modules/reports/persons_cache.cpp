#include "modules/reports/persons_cache.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "core/text.h"
#include "modules/frontmatter/atomic_write.h"

namespace mv::reports {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The vault as the cache knows it: its absolute path, without "." and ".." steps.
std::string vault_key(const fs::path& root) {
  std::error_code ec;
  fs::path abs = fs::absolute(root, ec);
  if (ec) abs = root;
  std::string key = abs.lexically_normal().native();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// 64-bit FNV-1a: a stable file name for a path of any length, and the check of a file's body.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string hex64(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Of one person's index entry, what the person's row shows before it is opened: the companies,
// the private mark and the appointment, with the cases, the record's text and the domains empty
// (the shape of an entry kept, so that a row drawn from it is drawn as from a fresh one).
json row_of(const json& entry) {
  json row = {
      {"cases", json::array()}, {"companies", json::array()}, {"searchText", ""}, {"specialties", json::object()}};
  if (!entry.is_object()) return row;
  for (const char* key : {"companies", "is_private", "appointment_datetime"})
    if (auto it = entry.find(key); it != entry.end()) row[key] = *it;
  return row;
}

}  // namespace

fs::path persons_cache_file(const fs::path& cache_dir, const fs::path& root) {
  return cache_dir / "persons-index" / (hex64(fnv1a(vault_key(root))) + ".json");
}

// The file: one line of JSON naming the vault, the body's length and its check, then the body,
// the index's compact JSON text. The body is answered as it is, so it is checked, not parsed.
void store_persons_cache(const fs::path& cache_dir, const fs::path& root, const json& persons) {
  if (!persons.is_object()) return;
  fs::path file = persons_cache_file(cache_dir, root);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return;
  json rows = json::object();
  for (const auto& [name, entry] : persons.items()) rows[name] = row_of(entry);
  std::string body = rows.dump(-1, ' ', false, json::error_handler_t::replace);
  rows = json();
  json head = {{"bytes", body.size()}, {"check", hex64(fnv1a(body))}, {"vault", vault_key(root)}};
  std::string text = head.dump(-1, ' ', false, json::error_handler_t::replace);
  text += '\n';
  text += body;
  body = std::string();
  (void)frontmatter::write_atomic_code({}, file, text);  // the user's cache folder, no vault
}

std::optional<std::string> load_persons_cache(const fs::path& cache_dir, const fs::path& root) {
  auto text = core::read_file_bytes(persons_cache_file(cache_dir, root));
  if (!text) return std::nullopt;
  std::size_t eol = text->find('\n');
  if (eol == std::string::npos) return std::nullopt;
  json head = json::parse(std::string_view(*text).substr(0, eol), nullptr, false);
  if (!head.is_object()) return std::nullopt;
  auto bytes = head.find("bytes");
  auto check = head.find("check");
  auto vault = head.find("vault");
  if (bytes == head.end() || !bytes->is_number_unsigned() || check == head.end() || !check->is_string() ||
      vault == head.end() || !vault->is_string() || vault->get_ref<const std::string&>() != vault_key(root))
    return std::nullopt;
  std::string_view body = std::string_view(*text).substr(eol + 1);
  if (body.size() != bytes->get<std::uint64_t>() || body.empty() || body.front() != '{' ||
      hex64(fnv1a(body)) != check->get_ref<const std::string&>())
    return std::nullopt;
  text->erase(0, eol + 1);
  return std::move(*text);
}

}  // namespace mv::reports
