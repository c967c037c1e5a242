#pragma once

// A synthetic vault for benchmarks and tests, the same for the same options: persons with
// person.md and cases, organisations and specialties in _meta, episodes with episode.md,
// reports with realistic front matter and bodies (some generating, failed or waiting for
// review, with job files), appointments, recordings, documents and consultation folders.

#include <cstdint>
#include <filesystem>
#include <string>

namespace mv::bench {

struct VaultShape {
  int persons = 100;
  int episodes_per_person = 3;
  int reports_per_episode = 12;
  std::uint64_t seed = 1;
};

struct VaultStats {
  std::uint64_t files = 0;
  std::uint64_t folders = 0;
  std::uint64_t bytes = 0;
};

// Writes the vault into `root` (created when missing; existing files are overwritten).
// Throws std::runtime_error when a file cannot be written.
VaultStats make_vault(const std::filesystem::path& root, const VaultShape& shape);

// A short text naming the shape, for folder names: "<persons>x<episodes>x<reports>-s<seed>".
std::string shape_tag(const VaultShape& shape);

}  // namespace mv::bench
