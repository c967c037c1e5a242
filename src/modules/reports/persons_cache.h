#pragma once

// The last persons index read from a vault, kept per vault in the program's cache folder (per
// user and machine, never inside the vault: people sharing one vault each keep their own), so
// that a start can show the rows at once while the vault is read again. What it holds is only
// ever shown; it is replaced by a fresh read and no write relies on it.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace mv::reports {

// The cache file of the vault at `root` inside `cache_dir`: one file per vault, named after the
// vault's absolute path.
std::filesystem::path persons_cache_file(const std::filesystem::path& cache_dir, const std::filesystem::path& root);

// Stores the rows of `persons` (a persons index) as the cached index of `root`: of each person
// what its row shows before it is opened (its companies, the private mark, the appointment),
// with its cases, its record's text and its domains empty, so that the cached answer is a small
// part of the index and is read at once; the fresh read brings the rest. Written atomically: a
// reader sees the old or the new file, never a mix. The folder and the file are the user's alone
// (0700, 0600), and the cached rows of every other vault are removed: only the vault read last
// is kept. Creates the folder; a failure leaves the old file and is not reported (the cache only
// saves time).
void store_persons_cache(const std::filesystem::path& cache_dir, const std::filesystem::path& root,
                         const nlohmann::json& persons);

// The compact JSON text of the cached rows of `root`, as they were stored; none when
// there is none or the file is not whole as this program wrote it for that vault (unreadable,
// larger than a cache file can be, cut short, changed, another vault's, or a body that is not
// exactly one JSON object on one line). The text is checked before it is answered, so it can
// be answered as it is.
std::optional<std::string> load_persons_cache(const std::filesystem::path& cache_dir,
                                              const std::filesystem::path& root);

}  // namespace mv::reports
