#include "modules/reports/cache_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/text.h"
#include "core/unique_fd.h"
#include "modules/frontmatter/atomic_write.h"

namespace mv::reports {

namespace fs = std::filesystem;
using nlohmann::json;

std::string vault_key(const fs::path& root) {
  std::error_code ec;
  fs::path abs = fs::absolute(root, ec);
  if (ec) abs = root;
  std::string key = abs.lexically_normal().native();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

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

fs::path vault_cache_file(const fs::path& cache_dir, const CacheKind& kind, const fs::path& root) {
  return cache_dir / kind.folder / (hex64(fnv1a(vault_key(root))) + std::string(kind.extension));
}

namespace {

// The cache files of the folder other than `keep`, those this program names "<16 hex><extension>";
// the atomic writer's temporary files and anything else are left alone.
void drop_other_caches(const fs::path& folder, const fs::path& keep, std::string_view extension) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().native();
    if (name.size() != 16 + extension.size() || !name.ends_with(extension) || it->path().filename() == keep) continue;
    if (!std::all_of(name.begin(), name.begin() + 16,
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
      continue;
    std::error_code gone;
    fs::remove(it->path(), gone);
  }
}

// The file's bytes, or none when it is not a regular file or is longer than `max_bytes`.
std::optional<std::string> read_cache_file(const fs::path& file, std::uint64_t max_bytes) {
  core::UniqueFd fd(core::open_for_reading(AT_FDCWD, file.c_str()));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > max_bytes)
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

}  // namespace

// The file: one line of JSON naming the vault, the body's length and its check, then the body.
void store_vault_cache(const fs::path& cache_dir, const CacheKind& kind, const fs::path& root, std::string_view body) {
  fs::path file = vault_cache_file(cache_dir, kind, root);
  const fs::path folder = file.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return;
  // A folder made by an earlier version with the default permissions is closed as well.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return;
  drop_other_caches(folder, file.filename(), kind.extension);
  json head = {{"bytes", body.size()}, {"check", hex64(fnv1a(body))}, {"vault", vault_key(root)}};
  std::string text = head.dump(-1, ' ', false, json::error_handler_t::replace);
  text += '\n';
  if (text.size() + body.size() > kind.max_bytes) {
    // Too large to be read back: no stale file stays in its place.
    fs::remove(file, ec);
    return;
  }
  text += body;
  (void)frontmatter::write_atomic_code({}, file, text, 0600);  // the user's cache folder, no vault
}

std::optional<std::string> load_vault_cache(const fs::path& cache_dir, const CacheKind& kind, const fs::path& root) {
  auto text = read_cache_file(vault_cache_file(cache_dir, kind, root), kind.max_bytes);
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
  if (body.size() != bytes->get<std::uint64_t>() || hex64(fnv1a(body)) != check->get_ref<const std::string&>())
    return std::nullopt;
  text->erase(0, eol + 1);
  return text;
}

}  // namespace mv::reports
