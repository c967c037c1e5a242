/*
 * Derives the application's folders from the environment and checks text before it becomes part of
 * a path. A default vault root is built on the data folder, so an error found there is handed on
 * as it is. A given root and a path segment are checked purely as text, under different rules.
 * Only the person folder check asks the file system, and nothing here creates a folder.
 */
#include "core/vault_path.h"

#include <cstdlib>
#include <sys/stat.h>

#include "config/identity.h"
#include "core/text.h"

namespace mv::core {

namespace {

// A variable set to "" counts as unset. Callers rely on this when they call front() on the result,
// and an empty HOME leads to the error instead of a relative folder.
std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

}  // namespace

Result<std::filesystem::path> app_data_dir() {
  std::filesystem::path base;
  // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && xdg->front() == '/') {
    base = *xdg;
  } else if (auto home = env("HOME")) {
    base = std::filesystem::path(*home) / ".local" / "share";
  } else {
    return fail(MavrelError::app_data("unknown path"));
  }
  return base / std::string(config::kIdentifier);
}

Result<std::filesystem::path> app_cache_dir() {
  std::filesystem::path base;
  // As with the data folder, a relative value falls through to HOME rather than failing.
  if (auto xdg = env("XDG_CACHE_HOME"); xdg && xdg->front() == '/') {
    base = *xdg;
  } else if (auto home = env("HOME")) {
    base = std::filesystem::path(*home) / ".cache";
  } else {
    return fail(MavrelError::app_data("unknown path"));
  }
  return base / std::string(config::kIdentifier);
}

Result<std::filesystem::path> resolve_vault_root(const std::optional<std::string>& vault_path) {
  if (!vault_path || vault_path->empty()) {
    auto dir = app_data_dir();
    if (!dir) return fail(std::move(dir.error()));
    return *dir / "reports";
  }
  const std::string& v = *vault_path;
  if (v.find('\0') != std::string::npos) {
    return fail(MavrelError::validation("Vuvod path contains invalid path characters"));
  }
  std::size_t start = 0;
  // Running to i == size() closes the last component too: in "a/.." the slash moves start to 2,
  // and at i = 4 the remaining ".." is refused. Whole components are compared, so "a..b" passes.
  for (std::size_t i = 0; i <= v.size(); ++i) {
    if (i == v.size() || v[i] == '/' || v[i] == '\\') {
      if (std::string_view(v).substr(start, i - start) == "..") {
        return fail(MavrelError::validation("Vuvod path must not contain '..' components"));
      }
      start = i + 1;
    }
  }
  return std::filesystem::path(v);
}

Status validate_path_segment(std::string_view value, std::string_view label) {
  if (value.empty()) return fail(MavrelError::validation(std::string(label) + " cannot be empty"));
  // Stricter than the vault root check: ".." is refused anywhere, so "a..b" fails here, while ".a"
  // passes.
  if (value == "." || value.find("..") != std::string_view::npos || value.find('/') != std::string_view::npos ||
      value.find('\\') != std::string_view::npos || value.find('\0') != std::string_view::npos) {
    return fail(MavrelError::validation(std::string(label) + " contains invalid path characters"));
  }
  return {};
}

Status require_person_folder(const std::filesystem::path& vault, std::string_view patient) {
  struct stat st {};
  const std::filesystem::path folder = vault / std::string(patient);
  // Any failure of stat, such as a denied permission, is reported as not found too.
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return fail(MavrelError::file_not_found("Patient folder '" + std::string(patient) + "' not found"));
}

std::string path_display(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

}  // namespace mv::core
