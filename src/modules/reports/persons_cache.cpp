#include "modules/reports/persons_cache.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "modules/reports/cache_files.h"

namespace mv::reports {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr CacheKind kPersonsCache{"persons-index", ".json", std::uint64_t{64} << 20};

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
  return vault_cache_file(cache_dir, kPersonsCache, root);
}

// The file: one line of JSON naming the vault, the body's length and its check, then the body,
// the index's compact JSON text. It holds every person's name, birth date, companies and next
// appointment: the folder is the user's alone (0700) and so is the file (0600), and only the
// last vault read keeps a file there, the files of vaults read before are removed.
void store_persons_cache(const fs::path& cache_dir, const fs::path& root, const json& persons) {
  if (!persons.is_object()) return;
  json rows = json::object();
  for (const auto& [name, entry] : persons.items()) rows[name] = row_of(entry);
  std::string body = rows.dump(-1, ' ', false, json::error_handler_t::replace);
  rows = json();
  store_vault_cache(cache_dir, kPersonsCache, root, body);
}

namespace {

// Whether the body may stand as the answer as it is: exactly one JSON object, on one line (the
// answer is spliced into a reply line, which a forged body must not be able to end or extend).
bool body_is_one_object(std::string_view body) {
  if (body.empty() || body.front() != '{') return false;
  if (std::ranges::any_of(body, [](unsigned char c) { return c < 0x20; })) return false;
  return json::accept(body);
}

}  // namespace

std::optional<std::string> load_persons_cache(const fs::path& cache_dir, const fs::path& root) {
  auto body = load_vault_cache(cache_dir, kPersonsCache, root);
  if (!body || !body_is_one_object(*body)) return std::nullopt;
  return body;
}

}  // namespace mv::reports
