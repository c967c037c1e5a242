#pragma once

// The files the program keeps per vault in its cache folder (per user and machine, never inside
// the vault): named after the vault's path, headed by a line that names the vault, the body's
// length and its check, the user's alone, and only the vault read last keeping one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mv::reports {

// The vault as the cache knows it: its absolute path, without "." and ".." steps.
std::string vault_key(const std::filesystem::path& root);

// 64-bit FNV-1a: a stable file name for a path of any length, and the check of a file's body.
std::uint64_t fnv1a(std::string_view text);
std::string hex64(std::uint64_t v);

// A kind of cache file: the folder of the cache folder that holds them, their extension (with
// its dot), and the longest file read or written (a longer one is not this program's).
struct CacheKind {
  std::string_view folder;
  std::string_view extension;
  std::uint64_t max_bytes = 0;
};

// The file of the vault at `root`: "<folder>/<16 hex><extension>" in `cache_dir`.
std::filesystem::path vault_cache_file(const std::filesystem::path& cache_dir, const CacheKind& kind,
                                       const std::filesystem::path& root);

// Writes `body` as the file of `root` (see vault_cache_file) with its head line: atomically,
// the folder 0700 and the file 0600, and the files of every other vault in the folder removed.
// A file longer than the kind's longest removes the file instead. A failure leaves the old file and is
// not reported (the cache only saves time).
void store_vault_cache(const std::filesystem::path& cache_dir, const CacheKind& kind, const std::filesystem::path& root,
                       std::string_view body);

// The body of the file of `root`, when the file is whole as store_vault_cache wrote it for that
// vault and no longer than the kind's longest; none otherwise. Its size is looked at before anything is
// read, so a file grown huge costs no time nor memory.
std::optional<std::string> load_vault_cache(const std::filesystem::path& cache_dir, const CacheKind& kind,
                                            const std::filesystem::path& root);

}  // namespace mv::reports
