#include "modules/reports/persons_cache.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text.h"
#include "core/unique_fd.h"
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

// The longest cache file read or written: the rows of some 300,000 persons. A longer file is
// not this program's.
constexpr std::uint64_t kMaxCacheFileBytes = std::uint64_t{64} << 20;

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

// The cache files of the folder other than `keep`, those this program names "<16 hex>.json";
// the atomic writer's temporary files and anything else are left alone.
void drop_other_caches(const fs::path& folder, const fs::path& keep) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().native();
    if (name.size() != 21 || !name.ends_with(".json") || it->path().filename() == keep) continue;
    if (!std::all_of(name.begin(), name.begin() + 16,
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
      continue;
    std::error_code gone;
    fs::remove(it->path(), gone);
  }
}

}  // namespace

fs::path persons_cache_file(const fs::path& cache_dir, const fs::path& root) {
  return cache_dir / "persons-index" / (hex64(fnv1a(vault_key(root))) + ".json");
}

// The file: one line of JSON naming the vault, the body's length and its check, then the body,
// the index's compact JSON text. It holds every person's name, birth date, companies and next
// appointment: the folder is the user's alone (0700) and so is the file (0600), and only the
// last vault read keeps a file there, the files of vaults read before are removed.
void store_persons_cache(const fs::path& cache_dir, const fs::path& root, const json& persons) {
  if (!persons.is_object()) return;
  fs::path file = persons_cache_file(cache_dir, root);
  const fs::path folder = file.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return;
  // A folder made by an earlier version with the default permissions is closed as well.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return;
  drop_other_caches(folder, file.filename());
  json rows = json::object();
  for (const auto& [name, entry] : persons.items()) rows[name] = row_of(entry);
  std::string body = rows.dump(-1, ' ', false, json::error_handler_t::replace);
  rows = json();
  json head = {{"bytes", body.size()}, {"check", hex64(fnv1a(body))}, {"vault", vault_key(root)}};
  std::string text = head.dump(-1, ' ', false, json::error_handler_t::replace);
  text += '\n';
  text += body;
  body = std::string();
  if (text.size() > kMaxCacheFileBytes) {
    // Too large to be read back at start: no stale file stays in its place.
    fs::remove(file, ec);
    return;
  }
  (void)frontmatter::write_atomic_code({}, file, text, 0600);  // the user's cache folder, no vault
}

namespace {

// The file's bytes, or none when it is not a regular file or is longer than a cache file can be:
// its size is looked at before anything is read, so a file grown huge costs no time nor memory.
std::optional<std::string> read_cache_file(const fs::path& file) {
  core::UniqueFd fd(core::open_for_reading(AT_FDCWD, file.c_str()));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > kMaxCacheFileBytes)
    return std::nullopt;
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;  // an error, or the file cut short while read
    got += static_cast<std::size_t>(n);
  }
  return text;
}

// Whether the body may stand as the answer as it is: exactly one JSON object, on one line (the
// answer is spliced into a reply line, which a forged body must not be able to end or extend).
bool body_is_one_object(std::string_view body) {
  if (body.empty() || body.front() != '{') return false;
  if (std::ranges::any_of(body, [](unsigned char c) { return c < 0x20; })) return false;
  return json::accept(body);
}

}  // namespace

std::optional<std::string> load_persons_cache(const fs::path& cache_dir, const fs::path& root) {
  auto text = read_cache_file(persons_cache_file(cache_dir, root));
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
  if (body.size() != bytes->get<std::uint64_t>() || hex64(fnv1a(body)) != check->get_ref<const std::string&>() ||
      !body_is_one_object(body))
    return std::nullopt;
  text->erase(0, eol + 1);
  return text;
}

}  // namespace mv::reports
